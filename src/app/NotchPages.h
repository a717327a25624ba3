#pragma once

#include "app/ExpandedView.h"

class Clock;
class NotchModel;
class Store;
struct NotchFeatures;

// The pages of the tools that are built, for the expanded view's page
// switch; the others get the "not available yet" page.
ExpandedView::PageFactory notchPages(Store& store, NotchModel& model, NotchFeatures& features,
                                     const Clock& clock);
