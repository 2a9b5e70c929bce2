// The assets' entity tags and the If-None-Match test.
#include <gtest/gtest.h>

#include "http/entity_tag.h"

TEST(EntityTag, FromTheBytesAlone) {
  EXPECT_EQ(entityTag("LOGO"), entityTag(std::string("LOGO")));
  EXPECT_NE(entityTag("LOGO"), entityTag("LOGP"));
  EXPECT_NE(entityTag(""), entityTag(std::string(1, '\0')));
  EXPECT_EQ(entityTag("").front(), '"');
  EXPECT_EQ(entityTag("").back(), '"');
}

TEST(EntityTag, IfNoneMatchLists) {
  const std::string tag = entityTag("LOGO");
  struct {
    std::string header;
    bool matches;
  } cases[] = {
      {tag, true},          {"W/" + tag, true},   {"\"a\", " + tag + " ,\"b\"", true},
      {"*", true},          {" * ", true},        {"", false},
      {"\"a\", \"b\"", false}, {tag.substr(1), false}, {tag + "x", false},
  };
  for (auto& c : cases) EXPECT_EQ(tagMatches(c.header, tag), c.matches) << c.header;
}
