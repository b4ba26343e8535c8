// Checks that a call raises a given exception class with an exact message.
#pragma once

#include <gtest/gtest.h>

#include <string>

template <typename E, typename F>
void ExpectError(F&& ACall, const std::string& AMessage) {
  try {
    ACall();
    ADD_FAILURE() << "no exception, expected \"" << AMessage << "\"";
  } catch (const E& Error) {
    EXPECT_EQ(std::string(Error.what()), AMessage);
  } catch (const std::exception& Other) {
    ADD_FAILURE() << "wrong exception: \"" << Other.what() << "\", expected \"" << AMessage << "\"";
  }
}
