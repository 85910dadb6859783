// Chains of base types are followed to a fixed depth: a cycle of bases ends
// there with one warning (the first cut only), and a chain within the bound
// is followed to its end without one.
#include <gtest/gtest.h>

#include <string>

#include "platform/script/HostTypes.h"
#include "tests/platform/script/LuaVmFixture.h"

namespace {

using engine::script::BindingList;
using engine::script::HostKind;
using engine::script::HostType;
using engine::script::HostTypes;

void RegisterHandle(const std::string& name, const std::string& base) {
  HostType type;
  type.fullName = name;
  type.kind = HostKind::Handle;
  type.base = base;
  HostTypes::Register(std::move(type));
}

class BaseChainTest : public script_testing::LuaVmFixture {
 protected:
  int Cuts() const {
    int cuts = 0;
    for (const std::string& message : Messages()) cuts += message.find("bases followed") != std::string::npos;
    return cuts;
  }
};

TEST_F(BaseChainTest, ACycleOfBasesIsCutAtTheBoundAndWarnedOnce) {
  RegisterHandle("chain.A", "chain.B");
  RegisterHandle("chain.B", "chain.A");
  const BindingList list{{"chain.A", "chain.B"}, {}, {}};
  vm.ExportTypes({&list});
  EXPECT_FALSE(HostTypes::IsA("chain.A", "chain.Other"));
  EXPECT_FALSE(HostTypes::IsA("chain.B", "chain.Other"));
  EXPECT_TRUE(HostTypes::IsA("chain.B", "chain.A"));
  EXPECT_EQ(Cuts(), 1);
  EXPECT_EQ(logs.Count("LUA: [chain.A] bases followed 16 deep and no further (a cycle, or a longer chain)",
                       engine::LogType::Warning),
            1);
}

TEST_F(BaseChainTest, AChainWithinTheBoundIsFollowedToItsEndWithoutAWarning) {
  constexpr int kTypes = engine::script::kMaxBaseDepth;  // the type itself and its bases
  for (int i = 0; i < kTypes; ++i) {
    RegisterHandle("line.T" + std::to_string(i), i + 1 < kTypes ? "line.T" + std::to_string(i + 1) : "");
  }
  BindingList list;
  for (int i = 0; i < kTypes; ++i) list.luaCallHost.push_back("line.T" + std::to_string(i));
  vm.ExportTypes({&list});
  EXPECT_TRUE(HostTypes::IsA("line.T0", "line.T" + std::to_string(kTypes - 1)));
  EXPECT_FALSE(HostTypes::IsA("line.T0", "line.Other"));
  EXPECT_EQ(Cuts(), 0);
}

}  // namespace
