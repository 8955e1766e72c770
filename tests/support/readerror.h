// readerror: the check behind the readers' tables of broken inputs: reading must stop with PlateReadError
// naming the file, the place and the message.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "plate/plate.h"

namespace quorvel::testing {

struct ReadErrorCase {
  std::string Input;
  int Line, Column;  // 0 where the whole file (or line) is meant
  std::string Message;
};

template <typename ReadFunction>
void ExpectReadError(ReadFunction&& Read, const ReadErrorCase& C, const std::string& File) {
  try {
    Read(C.Input);
    ADD_FAILURE() << "accepted: " << C.Input;
  } catch (const PlateReadError& E) {
    EXPECT_EQ(E.File, File) << C.Input;
    EXPECT_EQ(E.Line, C.Line) << C.Input;
    EXPECT_EQ(E.Column, C.Column) << C.Input;
    EXPECT_EQ(E.Message, C.Message) << C.Input;
  }
}

}  // namespace quorvel::testing
