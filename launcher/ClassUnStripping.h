// ClassUnStripping: keeps the XML document library (tinyxml2) linked into the
// shell, so that a game module may use it. Nothing creates one at run time.
#pragma once

#include <memory>

namespace tinyxml2 {
class XMLDocument;
}

namespace Launcher {

class ClassUnStripping {
 public:
  ClassUnStripping();
  ~ClassUnStripping();

  std::unique_ptr<tinyxml2::XMLDocument> i;  // made by the constructor
};

}  // namespace Launcher
