#include "ui/front_end.h"

namespace zorep::ui {

FrontEnd ChooseFrontEnd(platform::InputKind input, const char* waylandDisplay, const char* display,
                        FrontEndRequest request) {
  if (request != FrontEndRequest::kAutomatic) {
    return request == FrontEndRequest::kDialogs ? FrontEnd::kDesktop : FrontEnd::kTerminal;
  }
  const auto isSet = [](const char* variable) {
    return variable != nullptr && variable[0] != '\0';
  };
  const bool session = isSet(waylandDisplay) || isSet(display);
  return input == platform::InputKind::kOther && session ? FrontEnd::kDesktop : FrontEnd::kTerminal;
}

}  // namespace zorep::ui
