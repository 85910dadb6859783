// ImageText: shows `text` as a row of images, one clone of the template
// image per character that the table of sprites holds (characters are code
// points; one without an entry is skipped). The table is built at the first
// frame; before it SetText only stores the text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AssetTable.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"

namespace GamePlugin {

class ImageText : public engine::Behaviour {
 public:
  struct ImageData {
    std::string text;           // the character; "" takes the sprite name's first
    engine::SpriteName sprite;  // none: the entry is ignored
    static void DescribeFields(engine::RecordFields<ImageData>& f) {
      f.Field("text", &ImageData::text).Field("sprite", &ImageData::sprite);
    }
  };

  std::vector<ImageData> imageDatas;
  engine::Ref<engine::Image> tempTextNode;  // the template child; hidden at start
  std::string text;
  std::optional<std::map<std::string, ImageData>> imageTextMap;  // absent until the first frame

  void SetText(std::string t);
  void UpdateText();

 protected:
  void FirstFrame() override;
};

}  // namespace GamePlugin
