#include "TestClasses.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vlx::test::RegisterTestClasses();
  return RUN_ALL_TESTS();
}
