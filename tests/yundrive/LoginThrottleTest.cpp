#include <gtest/gtest.h>

#include "LoginThrottle.h"

namespace yundrive {
namespace {

constexpr char kAddress[] = "192.0.2.1";
constexpr char kOtherAddress[] = "192.0.2.2";
constexpr char kAccount[] = "alice";

/// A throttle with the default policy on a clock the test moves by hand.
class LoginThrottleTest : public ::testing::Test {
protected:
    void FailTimes(int count, const std::string& address = kAddress, const std::string& account = kAccount) {
        for (int i = 0; i < count; ++i) throttle_.Failed(address, account);
    }

    int64_t now_ = 1000000;
    LoginPolicy policy_;
    LoginThrottle throttle_{policy_, [this] { return now_; }};
};

TEST_F(LoginThrottleTest, FiveFailuresAreFreeThenTheWaitDoublesUpToItsCap) {
    FailTimes(4);
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 0);
    FailTimes(1);
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 1000);
    now_ += 400;
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 600);
    now_ += 600;
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 0);
    const int64_t expected[] = {2000, 4000, 8000, 16000, 30000, 30000};
    for (const int64_t wait : expected) {
        FailTimes(1, kOtherAddress);  // only the account's count: its cap is 30 s
        EXPECT_EQ(throttle_.WaitMs("192.0.2.99", kAccount), wait);
    }
    // The address that failed most waits longer than the account's cap.
    FailTimes(6);
    EXPECT_EQ(throttle_.WaitMs(kAddress, "someone-else"), 64000);
    FailTimes(10);
    EXPECT_EQ(throttle_.WaitMs(kAddress, "someone-else"), policy_.maxAddressDelayMs);
}

TEST_F(LoginThrottleTest, AStrangerCannotLockOutAnAddressTheAccountHasUsed) {
    throttle_.Succeeded(kAddress, kAccount);
    FailTimes(20, kOtherAddress);
    EXPECT_GT(throttle_.WaitMs(kOtherAddress, kAccount), 0);
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 0);
    // A new address of the account's owner waits at most the account's cap.
    EXPECT_LE(throttle_.WaitMs("198.51.100.7", kAccount), policy_.maxAccountDelayMs);
}

TEST_F(LoginThrottleTest, SuccessClearsAndOldFailuresAreForgotten) {
    FailTimes(7);
    EXPECT_GT(throttle_.WaitMs(kAddress, kAccount), 0);
    throttle_.Succeeded(kAddress, kAccount);
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 0);
    FailTimes(7);
    now_ += policy_.forgetAfterMs + 1;
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 0);
    // A failure after the pause starts a new count.
    FailTimes(1);
    EXPECT_EQ(throttle_.WaitMs(kAddress, kAccount), 0);
}

TEST(LoginThrottleBoundTest, AFloodOfNamesStaysWithinTheTableBound) {
    LoginPolicy policy;
    policy.maxEntries = 100;
    int64_t now = 0;
    LoginThrottle throttle(policy, [&now] { return now; });
    for (int i = 0; i < 10000; ++i) {
        ++now;
        throttle.Failed("203.0.113." + std::to_string(i % 250), "user" + std::to_string(i));
    }
    EXPECT_LE(throttle.TrackedEntries(), 2 * policy.maxEntries);
    // Pruning keeps counting the guessers that are active now.
    for (int i = 0; i < 5; ++i) throttle.Failed("203.0.113.1", "target");
    EXPECT_GT(throttle.WaitMs("203.0.113.1", "target"), 0);
}

}  // namespace
}  // namespace yundrive
