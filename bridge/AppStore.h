// AppStore: a component without fields or behaviour that scenes may carry.
#pragma once

#include "platform/engine/Component.h"

class AppStore : public engine::Behaviour {};
