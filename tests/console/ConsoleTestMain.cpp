/*
 * Starts the test run: registers the data classes before any test executes.
 */
#include "UClassDictionary.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vlx::RegisterDataClasses();
  return RUN_ALL_TESTS();
}
