/*
 * Runs every data test, after both sets of test classes are registered.
 */
#include "DocFixture.h"
#include "TestClasses.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vlx::test::RegisterTestClasses();
  vlx::test::RegisterDocTestClasses();
  return RUN_ALL_TESTS();
}
