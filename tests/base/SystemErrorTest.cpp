// A failed system call becomes the program's one error type, with its code kept as data.
#include "base/win32/SystemError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

base::Error Caught(void (*fail)()) {
    try {
        fail();
    } catch (const base::Error& error) {
        return error;
    }
    ADD_FAILURE() << "nothing was raised";
    return base::Error("");
}

TEST(SystemError, CallNamedByItsFunctionReadsFailedWithCode) {
    const base::Error error = Caught([] {
        ::SetLastError(ERROR_ACCESS_DENIED);
        base::win32::ThrowLastErrorIf(true, "CreateWindowExW");
    });
    EXPECT_EQ(error.SystemCode(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(std::string(error.what()),
              "CreateWindowExW failed (5). " + base::win32::SystemReason(ERROR_ACCESS_DENIED));
}

TEST(SystemError, DescribedFailureReadsAsTheDescription) {
    const base::Error error = Caught([] {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        base::win32::ThrowLastErrorIf(true, [] { return std::string("Cannot open file \"a\""); });
    });
    EXPECT_EQ(error.SystemCode(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"a\". " + base::win32::SystemReason(ERROR_FILE_NOT_FOUND));
}

TEST(SystemError, HresultKeepsItsCodeInHexadecimal) {
    const base::Error error = Caught([] { base::win32::ThrowIfFailed(E_INVALIDARG, "Navigate"); });
    EXPECT_EQ(error.SystemCode(), static_cast<std::uint32_t>(E_INVALIDARG));
    EXPECT_EQ(std::string(error.what()).rfind("Navigate failed (0x80070057). ", 0), 0u)
        << error.what();
}

TEST(SystemError, SuccessRaisesNothingAndDescribesNothing) {
    bool described = false;
    const auto describe = [&] {
        described = true;
        return std::string("never");
    };
    EXPECT_NO_THROW(base::win32::ThrowLastErrorIf(false, describe));
    EXPECT_NO_THROW(base::win32::ThrowIfFailed(S_FALSE, describe));
    EXPECT_FALSE(described);
}

class SystemReasonTest : public ::testing::TestWithParam<DWORD> {};

TEST_P(SystemReasonTest, IsOneSentenceWithoutLineEnd) {
    const std::string reason = base::win32::SystemReason(GetParam());
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    EXPECT_NE(reason.back(), ' ');
}

INSTANTIATE_TEST_SUITE_P(Codes, SystemReasonTest,
                         ::testing::Values(ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                                           ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                                           ERROR_NO_ASSOCIATION, 0xDEADu));

TEST(SystemError, CodeWithoutSystemTextNamesTheCode) {
    EXPECT_EQ(base::win32::SystemReason(0x2000FFFF), "System error 0x2000FFFF.");
}

}  // namespace
