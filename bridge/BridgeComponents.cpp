#include "bridge/BridgeComponents.h"

#include "bridge/Channel.h"
#include "bridge/ChannelPort.h"
#include "bridge/IPay.h"
#include "platform/engine/ComponentRegistry.h"

namespace Launcher {

void RegisterBridgeComponents() {
  engine::ComponentRegistry::Register<ChannelPort>("ChannelPort").Field("m_BUNDLE_ID", &ChannelPort::m_BUNDLE_ID);
  engine::ComponentRegistry::Register<Channel>("Launcher.Channel");
  engine::ComponentRegistry::Register<IPay>("IPay");
}

}  // namespace Launcher
