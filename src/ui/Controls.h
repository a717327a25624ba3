#pragma once

// The shared controls, one header each; this one brings them all.
#include "ui/AccentPill.h"
#include "ui/Captions.h"
#include "ui/Card.h"
#include "ui/Chip.h"
#include "ui/IconButton.h"
#include "ui/Indicators.h"
#include "ui/Label.h"
#include "ui/MenuButton.h"
#include "ui/Paint.h"
#include "ui/PressButton.h"
#include "ui/ScrollArea.h"
#include "ui/TextButton.h"
#include "ui/CapsuleButton.h"
#include "ui/ToggleSwitch.h"
