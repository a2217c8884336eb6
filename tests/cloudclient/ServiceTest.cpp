// The service base (last response code and message) and the result envelope.
#include <gtest/gtest.h>

#include <memory>

#include "VornelYunInterface.h"
#include "platform/TextCodec.h"

TEST(CVornelYunService, NewServiceReportsAllWell) {
    const CVornelYunService service;
    // A fresh service holds code 200, so RequestSucceed is true before any request.
    EXPECT_EQ(service.GetLastResponseCode(), 200);
    EXPECT_TRUE(service.RequestSucceed());
    // "一切正常", byte for byte
    EXPECT_EQ(platform::WideToUtf8(service.GetLastErrorMsg()),
              "\xe4\xb8\x80\xe5\x88\x87\xe6\xad\xa3\xe5\xb8\xb8");
    EXPECT_EQ(service.GetServer(), L"");
}

TEST(CVornelYunService, ErrorMessageCarriesTheCurrentCodeAndTheText) {
    CVornelYunService service;
    service.SetReponseRetCode(404);
    // SetErrorMsgString returns 0 and formats with the code set before it, so the code must be set
    // first.
    EXPECT_EQ(service.SetErrorMsgString(L"abc"), 0);
    EXPECT_EQ(service.GetLastErrorMsg(), L"httpCode: 404 info: abc");
    EXPECT_FALSE(service.RequestSucceed());
    EXPECT_EQ(service.GetLastResponseCode(), 404);

    // A code outside the HTTP range, such as 706, is formatted the same way.
    service.SetReponseRetCode(706);
    service.SetErrorMsgString(L"\u8fde\u63a5\u5931\u8d25");
    EXPECT_EQ(service.GetLastErrorMsg(), L"httpCode: 706 info: \u8fde\u63a5\u5931\u8d25");
    // RequestSucceed follows only the code: setting 200 again makes it true without touching the
    // message.
    service.SetReponseRetCode(200);
    EXPECT_TRUE(service.RequestSucceed());
    // Success leaves the old message.
    EXPECT_EQ(service.GetLastErrorMsg(), L"httpCode: 706 info: \u8fde\u63a5\u5931\u8d25");

    // The copy carries both the code and the message.
    const CVornelYunService copy(service);
    EXPECT_EQ(copy.GetLastResponseCode(), 200);
    EXPECT_EQ(copy.GetLastErrorMsg(), service.GetLastErrorMsg());
}

TEST(YunResultMsg, DefaultsAreUnknownResultZeroStatusEmptyContext) {
    const YunResultMsg message;
    // result has three values here: 1 for true, 0 for false, 2 when the envelope gave no boolean.
    EXPECT_EQ(message.result, 2);
    EXPECT_EQ(message.httpStatus, 0);
    EXPECT_EQ(message.context, L"");
}

TEST(YunResultMsg, DeSerilizeReadsTheEnvelope) {
    struct Case {
        const char* name;
        std::wstring text;
        int returned;
        int result;
        int httpStatus;
        std::wstring context;
    };
    // Each case gives the input, the expected return, then result, httpStatus and context after
    // reading. A result that is missing, null or not a boolean leaves 2 and still returns 0, and
    // httpStatus accepts a whole number written with a fraction part: 404.0 gives 404.
    const Case cases[] = {
        {"all three", L"{\"result\": true, \"httpStatus\": 200, \"context\": \"ok\"}", 0, 1, 200, L"ok"},
        {"result false", L"{\"result\": false, \"httpStatus\": 902}", 0, 0, 902, L""},
        {"result as text", L"{\"result\": \"yes\"}", 0, 2, 0, L""},
        {"result as number", L"{\"result\": 1}", 0, 2, 0, L""},
        {"nulls", L"{\"result\": null, \"httpStatus\": null, \"context\": null}", 0, 2, 0, L""},
        {"whole number with fraction part", L"{\"httpStatus\": 404.0}", 0, 2, 404, L""},
        {"comments allowed", L"{/* note */ \"result\": true // end\n}", 0, 1, 0, L""},
        {"wide context", L"{\"context\": \"\u5bb9\u91cf\u4e0d\u8db3\"}", 0, 2, 0,
         L"\u5bb9\u91cf\u4e0d\u8db3"},
    };
    // A fresh message per case, so the defaults show wherever a key is absent.
    for (const Case& c : cases) {
        YunResultMsg message;
        EXPECT_EQ(message.DeSerilize(c.text), c.returned) << c.name;
        EXPECT_EQ(message.result, c.result) << c.name;
        EXPECT_EQ(message.httpStatus, c.httpStatus) << c.name;
        EXPECT_EQ(message.context, c.context) << c.name;
    }
}

TEST(YunResultMsg, BodiesThatAreNotTheEnvelopeGive700AndChangeNothing) {
    // Malformed text, JSON that is not an object, and any key of the wrong kind: an httpStatus as
    // text, with a real fraction, beyond 32 bits or boolean, and a context that is not a string,
    // each give 700.
    const std::wstring texts[] = {
        L"not json",
        L"",
        L"[1, 2]",
        L"\"text\"",
        L"42",
        L"{\"httpStatus\": \"200\"}",
        L"{\"httpStatus\": 200.5}",
        L"{\"httpStatus\": 4294967296}",
        L"{\"httpStatus\": true}",
        L"{\"context\": 5}",
        L"{\"context\": {\"a\": 1}}",
        L"{\"result\": true, \"context\": [\"x\"]}",
    };
    for (const auto& text : texts) {
        // Starting from a filled message shows that a rejected body changes no field, not even the
        // fields it would have set.
        YunResultMsg message(L"{\"result\": true, \"httpStatus\": 201, \"context\": \"before\"}");
        EXPECT_EQ(message.DeSerilize(text), 700) << platform::WideToUtf8(text);
        EXPECT_EQ(message.result, 1);
        EXPECT_EQ(message.httpStatus, 201);
        EXPECT_EQ(message.context, L"before");
    }
}

TEST(YunResultMsg, ConstructedFromTextThatIsNotJsonKeepsTheDefaults) {
    // The constructor from text reports no code; a rejected body leaves the defaults.
    const YunResultMsg message(L"<html>busy</html>");
    EXPECT_EQ(message.result, 2);
    EXPECT_EQ(message.httpStatus, 0);
    EXPECT_EQ(message.context, L"");

    const YunResultMsg filled(L"{\"result\": false, \"httpStatus\": 902, \"context\": \"full\"}");
    YunResultMsg assigned;
    assigned = filled;
    const YunResultMsg copy(filled);
    // Copy construction and assignment are checked against the same expectations.
    for (const YunResultMsg* m : {&copy, static_cast<const YunResultMsg*>(&assigned)}) {
        EXPECT_EQ(m->result, 0);
        EXPECT_EQ(m->httpStatus, 902);
        EXPECT_EQ(m->context, L"full");
    }
}

// Regression: the JSON reader throws (rather than failing) for nesting deeper than its stack
// limit, and that exception used to leave DeSerilize and the constructor from text.
TEST(YunResultMsg, NestingBeyondTheReadersLimitGives700InsteadOfThrowing) {
    // Five thousand nested array openings and closings: well-formed JSON, but deeper than the
    // reader allows.
    const std::wstring deep = std::wstring(5000, L'[') + std::wstring(5000, L']');
    YunResultMsg message(L"{\"result\": true, \"httpStatus\": 201, \"context\": \"before\"}");
    int returned = -1;
    // returned starts at -1, so a throw that skips the assignment also fails the 700 check.
    EXPECT_NO_THROW(returned = message.DeSerilize(deep));
    EXPECT_EQ(returned, 700);
    EXPECT_EQ(message.result, 1);
    EXPECT_EQ(message.httpStatus, 201);
    EXPECT_EQ(message.context, L"before");

    // The results are copied out of the block because the object lives only inside
    // EXPECT_NO_THROW.
    int constructedResult = -1;
    int constructedStatus = -1;
    EXPECT_NO_THROW({
        const YunResultMsg constructed(deep);
        constructedResult = constructed.result;
        constructedStatus = constructed.httpStatus;
    });
    // Both fields keep their defaults.
    EXPECT_EQ(constructedResult, 2);
    EXPECT_EQ(constructedStatus, 0);
}
