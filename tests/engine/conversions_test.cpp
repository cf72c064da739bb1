/*
 * Checks the conversions between text and numbers: which integer and real spellings are accepted,
 * the exact ConversionError message for each refused text, and the general format with fifteen
 * digits used to write reals.
 */
#include "catalogue/conversions.h"
#include "error.h"

#include <gtest/gtest.h>

using namespace cpx;

TEST(IntegerFromText, AcceptsTheIntegerGrammar)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // "$FFFFFFFF" gives -1, so hexadecimal spellings wrap into the signed 32-bit range. The
    // decimal "2147483648", one past INT32_MAX, appears in the refused list below.
    const Case cases[] = {{"0", 0},       {"42", 42},    {"-2", -2},      {"+7", 7},          {"  12", 12},
                          {"12 ", 12},    {"$FF", 255},  {"0x10", 16},    {"-2147483648", INT32_MIN},
                          {"2147483647", INT32_MAX},     {"$FFFFFFFF", -1}, {"007", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(integerFromText(c.text), c.value) << c.text;
}

TEST(IntegerFromText, RefusesOtherTextWithTheConversionMessage)
{
    for (const char* text : {"", " ", "abc", "1.5", "1 2", "-", "2147483648", "12a", "$", "0x"}) {
        try {
            integerFromText(text);
            FAIL() << text;
        } catch (const ConversionError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(RealFromText, AcceptsDecimalNumbers)
{
    EXPECT_EQ(realFromText("0.3"), 0.3L);
    EXPECT_EQ(realFromText("-2"), -2.0L);
    EXPECT_EQ(realFromText(".5"), 0.5L);
    EXPECT_EQ(realFromText("5."), 5.0L);
    EXPECT_EQ(realFromText("1e3"), 1000.0L);
    EXPECT_EQ(realFromText(" 2.5E-1 "), 0.25L);
    // "1e99999" is well formed but overflows, and it is refused with the same message as text that
    // is spelled badly.
    for (const char* text : {"", "abc", "1,5", "nan", "inf", "0x10", "1e", "--1", "1e99999"}) {
        try {
            realFromText(text);
            FAIL() << text;
        } catch (const ConversionError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST(TextFromReal, GeneralFormatWithFifteenDigits)
{
    EXPECT_EQ(textFromReal(3.0f), "3");
    EXPECT_EQ(textFromReal(0.75f), "0.75");
    // 0.3f cannot be held exactly in a float, so fifteen significant digits show the float's
    // rounding error instead of 0.3.
    EXPECT_EQ(textFromReal(0.3f), "0.300000011920929");
    EXPECT_EQ(textFromReal(32.0f), "32");
    EXPECT_EQ(textFromReal(-1.5L), "-1.5");
    EXPECT_EQ(textFromReal(1e20L), "1E20");
    EXPECT_EQ(textFromReal(1e-7L), "1E-7");
}
