#pragma once

#include "model/BackdropScene.h"
