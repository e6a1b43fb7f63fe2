// Standard base64 as the stored pictures use it: strict encoding, lenient
// decoding that still refuses a wrong ending.
#include "base64_assets_data/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using base64_assets_data::base64_decode;
using base64_assets_data::base64_encode;
using base64_assets_data::base64_error;

struct known_pair {
  std::string bytes;
  std::string text;
};

// The test vectors of the base64 standard, plus bytes that use "+" and "/".
const known_pair known[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
    {std::string("\x00\x00\x00", 3), "AAAA"},
};

TEST(Base64, EncodesTheStandardVectors) {
  for (const known_pair& k : known) EXPECT_EQ(base64_encode(k.bytes), k.text) << k.text;
}

TEST(Base64, DecodesTheStandardVectors) {
  for (const known_pair& k : known) EXPECT_EQ(base64_decode(k.text), k.bytes) << k.text;
}

TEST(Base64, RoundTripsEveryByteValueAtEveryRemainder) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (std::size_t length : {0u, 1u, 2u, 3u, 254u, 255u, 256u}) {
    std::string bytes = all.substr(0, length);
    std::string text = base64_encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(base64_decode(text), bytes) << length;
  }
}

TEST(Base64, DecodingPassesOverCharactersOutsideTheAlphabet) {
  struct lenient_case {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"Zm9v\nYmFy", "foobar"},             // line breaks
      {" Z m 9 v ", "foo"},                 // blanks
      {"Zm9v!!YmFy", "foobar"},             // punctuation
      {"Zm\xc3\xa9" "9v", "foo"},           // non-ASCII bytes
      {"Zm=9v", "foo"},                     // a stray "=" inside a group of one
      {"=Zm9v", "foo"},                     // a "=" before any data
      {"Zm9vYg==trailing text", "foob"},    // a complete padding ends the input
      {"Zm9vYg=\n=", "foob"},               // padding split by a line break
      {"Zm9=v", "fo"},                      // "=" after three data characters ends the input
  };
  for (const lenient_case& c : cases) EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
}

TEST(Base64, DecodingFailsOnAWrongEnding) {
  const std::string wrong[] = {
      "Zm9vY",    // one data character left over
      "Z",        // the same on its own
      "Zm9vYg",   // two left without padding
      "Zm9vYg=",  // two with only one "="
      "Zm9vYmE",  // three left without padding
      "Zm8",      // the same, short
      "Z===",     // padding cannot complete a group of one
  };
  for (const std::string& text : wrong) EXPECT_THROW(base64_decode(text), base64_error) << text;
}

TEST(Base64, OneLeftOverCharacterIsNamedInTheMessage) {
  try {
    base64_decode("Zm9vY");
    FAIL() << "no failure";
  } catch (const base64_error& e) {
    EXPECT_STREQ(e.what(),
                 "Invalid base64-encoded string: number of data characters (5) cannot be 1 more than a multiple of 4");
  }
  try {
    base64_decode("Zm8");
    FAIL() << "no failure";
  } catch (const base64_error& e) {
    EXPECT_STREQ(e.what(), "Incorrect padding");
  }
}

}  // namespace
