// The fixture of the host-service tests: a fresh fake host with the test plugin registered.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/TestPlugin.h"

class FarServicesTest : public ::testing::Test {
protected:
  vt::test::FakeHostWithPlugin Host;
};
