// AndroidPermissionRequester: a component with no fields and no behaviour; scenes may carry it.
#pragma once

#include "platform/engine/Component.h"

class AndroidPermissionRequester : public engine::Behaviour {
};
