/*
 * Constructs and destroys the owned XMLDocument where its type is complete.
 */
#include "launcher/ClassUnStripping.h"

#include <tinyxml2.h>

namespace Launcher {

ClassUnStripping::ClassUnStripping() : i(std::make_unique<tinyxml2::XMLDocument>()) {}

ClassUnStripping::~ClassUnStripping() = default;

}  // namespace Launcher
