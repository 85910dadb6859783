#include "bridge/BridgeComponents.h"

#include "bridge/AppStore.h"
#include "bridge/BuyBtn.h"
#include "bridge/Channel.h"
#include "bridge/ChannelPort.h"
#include "bridge/IPay.h"
#include "bridge/MyIAP.h"
#include "platform/engine/ComponentRegistry.h"

namespace Launcher {

void RegisterBridgeComponents() {
  engine::ComponentRegistry::Register<ChannelPort>("ChannelPort").Field("m_BUNDLE_ID", &ChannelPort::m_BUNDLE_ID);
  engine::ComponentRegistry::Register<Channel>("Launcher.Channel");
  engine::ComponentRegistry::Register<IPay>("IPay");
  engine::ComponentRegistry::Register<MyIAP>("MyIAP").Field("ProductIdList", &MyIAP::ProductIdList);
  engine::ComponentRegistry::Register<BuyBtn>("BuyBtn")
      .Field("IapID", &BuyBtn::IapID)
      .Field("ObjName", &BuyBtn::ObjName)
      .Field("FunName", &BuyBtn::FunName)
      .Field("ValName", &BuyBtn::ValName);
  engine::ComponentRegistry::Register<AppStore>("AppStore");
}

}  // namespace Launcher
