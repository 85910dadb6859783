#include "bridge/BridgeComponents.h"

#include "bridge/Agreement.h"
#include "bridge/AgreementPopup.h"
#include "bridge/AndroidPermissionRequester.h"
#include "bridge/AppStore.h"
#include "bridge/BuyBtn.h"
#include "bridge/Channel.h"
#include "bridge/ChannelPort.h"
#include "bridge/EnterGameComEx.h"
#include "bridge/IPay.h"
#include "bridge/MyIAP.h"
#include "bridge/SocialShare.h"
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
  engine::ComponentRegistry::Register<AgreementPopup>("AgreementPopup")
      .Field("agreementPanel", &AgreementPopup::agreementPanel)
      .Field("agreeButton", &AgreementPopup::agreeButton)
      .Field("declineButton", &AgreementPopup::declineButton);
  engine::ComponentRegistry::Register<Agreement>("Agreement");
  engine::ComponentRegistry::Register<SocialShare>("SocialShare");
  engine::ComponentRegistry::Register<AndroidPermissionRequester>("AndroidPermissionRequester");
  engine::ComponentRegistry::Register<EnterGameComEx>("EnterGameComEx");
}

}  // namespace Launcher
