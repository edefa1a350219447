#pragma once
// The one place the screens open the definition of a word. Until the game's definition popover
// exists, a plain panel stands in for it: the word, its definition (or a line saying there is
// none), closed by a tap anywhere on it. Swapping in the real popover changes only this file's
// implementation.
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/display.h"
#include "screens/screenContext.h"

namespace screens {

// An open definition view; destroying it removes it.
class wordDefinitionView {
  public:
    virtual ~wordDefinitionView() = default;
    virtual bool isOpen() const = 0;
};

// Opens the definition of `entry` (a dictionary entry record: word, definition, ...) in
// `parent`. The view is named "wordDefinitionPopover".
std::unique_ptr<wordDefinitionView> openWordDefinition(const screenContext& context,
                                                       std::shared_ptr<platform::Group> parent,
                                                       const nlohmann::json& entry);

}  // namespace screens
