// Item's index conversion, text arguments, and the BSTR and string-array
// shapes.
#include "automation/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "larkspan/error.h"

namespace larkspan::automation {
namespace {

// Checks the conversions between automation values (VARIANT, BSTR, SAFEARRAY) and the library's
// own positions, keys, texts and string arrays. Small builders make the VARIANTs for tables of
// cases, and ErrorOf turns a thrown Error into its number so that failures fit in a table too. The
// VARIANTs only borrow the strings they point to and are never cleared; each test frees the BSTRs
// and the array it made, once, after their last use.
VARIANT Of(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = vt;
    return v;
}
VARIANT R8(double d) {
    VARIANT v = Of(VT_R8);
    V_R8(&v) = d;
    return v;
}
VARIANT Decimal(std::uint64_t digits, BYTE scale, bool negative, ULONG high = 0) {
    VARIANT v;
    VariantInit(&v);
    // The value is the 96-bit number high * 2^64 + digits, divided by 10^scale: digits 25 with
    // scale 1 is 2.5.
    V_DECIMAL(&v).scale = scale;
    V_DECIMAL(&v).sign = negative ? DECIMAL_NEG : 0;
    V_DECIMAL(&v).Hi32 = high;
    V_DECIMAL(&v).Lo64 = digits;
    // A DECIMAL covers the whole VARIANT, and its reserved first word is where the type tag lies,
    // so the tag is set after the number.
    V_VT(&v) = VT_DECIMAL;
    return v;
}
VARIANT Currency(std::int64_t scaled) {
    VARIANT v = Of(VT_CY);
    // A CY is an integer count of ten-thousandths, so 25000 stands for 2.5.
    V_CY(&v).int64 = scaled;
    return v;
}

int ErrorOf(const VARIANT& v) {
    try {
        // The result is dropped, as only the failure matters. Exceptions other than Error pass
        // through and fail the test.
        IndexFromVariant(v);
    } catch (const Error& e) {
        return e.number();
    }
    // Zero means that the conversion succeeded, so a case that wrongly passes shows up as 0
    // against 13 or 6.
    return 0;
}

TEST(IndexFromVariant, NumbersArePositionsRoundedHalfToEven) {
    struct Case {
        const char* what;
        VARIANT index;
        std::int32_t position;
    };
    VARIANT i1 = Of(VT_I1), ui2 = Of(VT_UI2), i8 = Of(VT_I8), ui8 = Of(VT_UI8),
            boolean = Of(VT_BOOL), r4 = Of(VT_R4), integer = Of(VT_INT), date = Of(VT_DATE);
    V_I1(&i1) = -3;
    // The largest UI2, which would come out as -1 if it were read as signed.
    V_UI2(&ui2) = 65535;
    V_I8(&i8) = -2147483648LL;
    V_UI8(&ui8) = 2147483647ULL;
    // VARIANT_TRUE is -1, so True becomes position -1 and not 1.
    V_BOOL(&boolean) = VARIANT_TRUE;
    V_R4(&r4) = 3.5f;
    V_INT(&integer) = 12;
    V_DATE(&date) = 4.5;
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, and 2.5000001 gives 3. Rounding
    // comes before the range check, so -2147483648.5 becomes -2147483648 and still fits. The last
    // DECIMAL needs all 96 bits, 5 * 2^64 plus the low part being 10^20, and fits only once the
    // scale is applied. The Long minimum is written as a difference because 2147483648 is no int.
    const Case cases[] = {
        {"I1", i1, -3},
        {"UI2", ui2, 65535},
        {"I8 at the Long minimum", i8, -2147483647 - 1},
        {"UI8 at the Long maximum", ui8, 2147483647},
        {"True", boolean, -1},
        {"R4 3.5", r4, 4},
        {"INT", integer, 12},
        {"DATE 4.5", date, 4},
        {"R8 0.5", R8(0.5), 0},
        {"R8 1.5", R8(1.5), 2},
        {"R8 2.5", R8(2.5), 2},
        {"R8 2.5000001", R8(2.5000001), 3},
        {"R8 -1.5", R8(-1.5), -2},
        {"R8 -2.5", R8(-2.5), -2},
        {"R8 -0.4", R8(-0.4), 0},
        {"R8 2147483647.4", R8(2147483647.4), 2147483647},
        {"R8 -2147483648.5", R8(-2147483648.5), -2147483647 - 1},
        {"CY 2.5", Currency(25000), 2},
        {"CY 3.5", Currency(35000), 4},
        {"CY -2.5001", Currency(-25001), -3},
        {"DECIMAL 2.5", Decimal(25, 1, false), 2},
        {"DECIMAL 3.5", Decimal(35, 1, false), 4},
        {"DECIMAL 2.50001", Decimal(250001, 5, false), 3},
        {"DECIMAL -7", Decimal(7, 0, true), -7},
        {"DECIMAL 10^20 scaled by 10^20", Decimal(0x6BC75E2D63100000ULL, 20, false, 0x5), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectionIndex index = IndexFromVariant(c.index);
        // Zero and negative positions are accepted here: the conversion is given no collection, so
        // it cannot check bounds.
        ASSERT_TRUE(std::holds_alternative<std::int32_t>(index));
        EXPECT_EQ(std::get<std::int32_t>(index), c.position);
    }
}

TEST(IndexFromVariant, TextIsAKeyAndReferencesAreFollowed) {
    BSTR key = SysAllocString(u"E2");
    VARIANT text = Of(VT_BSTR);
    V_BSTR(&text) = key;
    EXPECT_EQ(std::get<std::string>(IndexFromVariant(text)), "E2");
    VARIANT by_reference = Of(VT_BYREF | VT_BSTR);
    // Holds the address of the variable key, not the text, so key must stay in scope while this
    // VARIANT is used.
    V_BSTRREF(&by_reference) = &key;
    EXPECT_EQ(std::get<std::string>(IndexFromVariant(by_reference)), "E2");
    VARIANT to_variant = Of(VT_BYREF | VT_VARIANT);
    // Takes more than one step: the reference leads to another VARIANT, whose own type then
    // decides that this is a key.
    V_VARIANTREF(&to_variant) = &text;
    EXPECT_EQ(std::get<std::string>(IndexFromVariant(to_variant)), "E2");
    VARIANT null_text = Of(VT_BSTR);
    // A text without characters is still a key, the empty one, and not position 0 or a type
    // mismatch.
    EXPECT_EQ(std::get<std::string>(IndexFromVariant(null_text)), "");
    LONG position = 5;
    VARIANT long_reference = Of(VT_BYREF | VT_I4);
    V_UNION(&long_reference, plVal) = &position;
    EXPECT_EQ(std::get<std::int32_t>(IndexFromVariant(long_reference)), 5);
    // The text VARIANT and the references all share this one string, so it is freed once; clearing
    // text as well would free it twice.
    SysFreeString(key);
}

TEST(IndexFromVariant, FailuresAre13Or6) {
    struct Case {
        const char* what;
        VARIANT index;
        int error;
    };
    VARIANT ui4 = Of(VT_UI4), i8 = Of(VT_I8), ui8 = Of(VT_UI8), array = Of(VT_ARRAY | VT_BSTR),
            dangling = Of(VT_BYREF | VT_I4), error = Of(VT_ERROR);
    // This is 2^31, one beyond the Long maximum; taken as signed 32 bits it would pass as the Long
    // minimum.
    V_UI4(&ui4) = 2147483648u;
    V_I8(&i8) = -2147483649LL;
    // Taken as signed 64 bits this would be -1, a valid position, so the unsigned type needs its
    // own check.
    V_UI8(&ui8) = std::numeric_limits<std::uint64_t>::max();
    // What is neither number nor text is a type mismatch; a number that leaves the Long range
    // after rounding is an overflow. 2147483647.5 is a tie that goes to the even 2147483648, so it
    // fails where 2147483647.4 passes. A DECIMAL scale ends at 28, so 29 is no number at all.
    // DECIMAL 2^64 has only zeros in its low 64 bits and would look like 0 if the high part were
    // ignored.
    const Case cases[] = {
        {"Empty", Of(VT_EMPTY), kTypeMismatch},
        {"Null", Of(VT_NULL), kTypeMismatch},
        {"Nothing", Of(VT_DISPATCH), kTypeMismatch},
        {"an unknown object", Of(VT_UNKNOWN), kTypeMismatch},
        {"an array", array, kTypeMismatch},
        {"an error value", error, kTypeMismatch},
        {"a reference through NULL", dangling, kTypeMismatch},
        {"DECIMAL of scale 29", Decimal(1, 29, false), kTypeMismatch},
        {"UI4 beyond a Long", ui4, kOverflow},
        {"I8 below a Long", i8, kOverflow},
        {"UI8 maximum", ui8, kOverflow},
        {"R8 2147483647.5 rounds beyond", R8(2147483647.5), kOverflow},
        {"R8 -2147483649", R8(-2147483649.0), kOverflow},
        {"R8 infinity", R8(std::numeric_limits<double>::infinity()), kOverflow},
        {"R8 NaN", R8(std::nan("")), kOverflow},
        {"CY 922337203685477", Currency(std::numeric_limits<std::int64_t>::max()), kOverflow},
        {"CY minimum", Currency(std::numeric_limits<std::int64_t>::min()), kOverflow},
        {"DECIMAL 2^64", Decimal(0, 0, false, 1), kOverflow},
        {"DECIMAL 2147483648", Decimal(2147483648ULL, 0, false), kOverflow},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.index), c.error) << c.what;
    // The same digits overflow as a positive number, so the sign has to be taken into account
    // before the range is checked.
    EXPECT_EQ(std::get<std::int32_t>(IndexFromVariant(Decimal(2147483648ULL, 0, true))),
              -2147483647 - 1);
}

TEST(TextFromVariant, TextsEmptyIntegersAndBooleans) {
    VARIANT i2 = Of(VT_I2), boolean = Of(VT_BOOL), ui8 = Of(VT_UI8);
    V_I2(&i2) = -12;
    V_BOOL(&boolean) = VARIANT_FALSE;
    V_UI8(&ui8) = 18446744073709551615ULL;
    // Empty is a text of no characters, whereas Null, in the loop below, gives no value; callers
    // can tell the two apart.
    EXPECT_EQ(TextFromVariant(Of(VT_EMPTY)), u"");
    EXPECT_EQ(TextFromVariant(i2), u"-12");
    EXPECT_EQ(TextFromVariant(boolean), u"False");
    EXPECT_EQ(TextFromVariant(ui8), u"18446744073709551615");
    // The casts give the list one element type, which the loop needs. R8 and DATE are numbers to
    // IndexFromVariant but have no text here.
    for (VARTYPE vt : {VARTYPE(VT_NULL), VARTYPE(VT_DISPATCH), VARTYPE(VT_R8), VARTYPE(VT_DATE),
                       VARTYPE(VT_ARRAY | VT_BSTR)})
        EXPECT_FALSE(TextFromVariant(Of(vt)).has_value()) << vt;
}

TEST(Bstr, LengthPrefixNulAndUnicode) {
    // The literals are split before the e because a hex escape would take it as a further digit.
    BSTR text = NewBstr(
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x8C\xBC");          // "Grüße 🌼"
    EXPECT_EQ(SysStringLen(text), 8u);  // the flower takes two code units
    // The length of a BSTR lies in the four bytes before its first character and counts bytes
    // without the final NUL: 8 code units make 16.
    auto prefix = *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(text) - 4);
    EXPECT_EQ(prefix, 16u);
    EXPECT_EQ(text[8], u'\0');
    EXPECT_EQ(TextFromBstr(text),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9F\x8C\xBC");
    SysFreeString(text);
    // Bytes that are not UTF-8 arrive as Windows-1252.
    BSTR latin = NewBstr("caf\xE9");
    EXPECT_EQ(std::u16string(latin, SysStringLen(latin)), u"caf\u00E9");
    SysFreeString(latin);
    EXPECT_EQ(TextFromBstr(nullptr), "");
}

// Any UTF-16 text comes back exactly as given, unpaired surrogates too
// (kept inside as the three bytes of their code point); text without them
// is plain UTF-8.
TEST(Bstr, EveryTextComesBackExactly) {
    // A lone D800 becomes ED A0 80, the ordinary three-byte pattern applied to a surrogate. A high
    // one followed by a low one is a pair and takes four bytes, and in the wrong order each stays
    // alone and takes three.
    const struct {
        const char* what;
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {"a lone high surrogate", u"a\xD800z", "a\xED\xA0\x80z"},
        {"a lone low surrogate", u"\xDFFF", "\xED\xBF\xBF"},
        {"a high surrogate last", u"x\xDBFF", "x\xED\xAF\xBF"},
        {"low before high", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
        {"a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"a pair after a lone one", u"\xD800\xD83D\xDE00", "\xED\xA0\x80\xF0\x9F\x98\x80"},
        {"text of every width", u"A\u00E9\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
        {"the replacement character itself", u"\uFFFD", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BSTR given = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
        const std::string inside = TextFromBstr(given);
        EXPECT_EQ(inside, c.utf8);
        BSTR back = NewBstr(inside);
        // Compared by the stored length, so a lost or added code unit at the end is noticed as
        // well.
        EXPECT_EQ(std::u16string(back, SysStringLen(back)), c.text);
        SysFreeString(back);
        SysFreeString(given);
    }
    // Bytes that are neither are still read as Windows-1252: a surrogate's
    // lead without its continuation, a cut sequence.
    for (auto [bytes, text] : {std::pair<std::string, std::u16string>{"\xED\xA0", u"\u00ED\u00A0"},
                               {"\xED\x9F", u"\u00ED\u0178"},
                               {"caf\xE9 \xED\xA0\x80", u"caf\u00E9 \u00ED\u00A0\u20AC"}}) {
        BSTR read = NewBstr(bytes);
        // The fallback covers the whole text: ED A0 80 alone would be a kept surrogate, but after
        // the stray E9 its three bytes are read as three Windows-1252 characters.
        EXPECT_EQ(std::u16string(read, SysStringLen(read)), text);
        SysFreeString(read);
    }
}

TEST(StringArrayShape, ItemsThenATrailingNullSlot) {
    StringArray list;
    list.Append("a.ocx");
    list.Append("");
    SAFEARRAY* array = NewStringArray(list);
    // Both start at -1, which neither bound should be, so a call that sets nothing fails the
    // checks below.
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    EXPECT_EQ(lower, 0);
    // Two items take slots 0 and 1, and the extra slot makes the upper bound 2, equal to the
    // number of items.
    EXPECT_EQ(upper, 2);
    // The slots are read in place, so the strings still belong to the array and are not freed one
    // by one.
    auto* slots = static_cast<BSTR*>(array->pvData);
    EXPECT_EQ(TextFromBstr(slots[0]), "a.ocx");
    EXPECT_NE(slots[1], nullptr);  // an empty item is a text
    EXPECT_EQ(SysStringLen(slots[1]), 0u);
    EXPECT_EQ(slots[2], nullptr);  // the trailing slot
    // Destroying an array of BSTRs frees its strings too, and S_OK shows that it was not left
    // locked.
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

}  // namespace
}  // namespace larkspan::automation
