// The XML document the shell keeps for the game module.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "launcher/ClassUnStripping.h"

namespace {

TEST(ClassUnStrippingTest, HoldsAWorkingXmlDocument) {
  Launcher::ClassUnStripping keeper;
  ASSERT_NE(keeper.i, nullptr);
  ASSERT_EQ(keeper.i->Parse("<shop><offer id=\"1\"/></shop>"), tinyxml2::XML_SUCCESS);
  EXPECT_STREQ(keeper.i->RootElement()->FirstChildElement("offer")->Attribute("id"), "1");
  EXPECT_NE(keeper.i->Parse("<broken"), tinyxml2::XML_SUCCESS);
}

}  // namespace
