#pragma once

#include "app/NotchTools.h"

#include <gtest/gtest.h>

// The tab rows and the hot keys' defaults live in the tools' entries; the
// program installs them from the list at its start. A test program that reads
// them includes this header, which installs them the same way before its
// first test. Its program links tallyo_app.
namespace testing_tools {

struct ToolTables : ::testing::Environment {
    void SetUp() override { installNotchTables(); }
};

inline ::testing::Environment* const toolTables = ::testing::AddGlobalTestEnvironment(new ToolTables);

} // namespace testing_tools
