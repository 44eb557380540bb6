/*
 * Chooses the front end: an explicit request always wins; otherwise dialogs are used only when
 * input is kOther and either display variable has text.
 */
#include "ui/front_end.h"

#include "base/text.h"

namespace zorep::ui {

FrontEnd ChooseFrontEnd(platform::InputKind input, const char* waylandDisplay, const char* display,
                        FrontEndRequest request) {
  if (request != FrontEndRequest::kAutomatic) {
    return request == FrontEndRequest::kDialogs ? FrontEnd::kDesktop : FrontEnd::kTerminal;
  }
  const bool session = HasText(waylandDisplay) || HasText(display);
  return input == platform::InputKind::kOther && session ? FrontEnd::kDesktop : FrontEnd::kTerminal;
}

}  // namespace zorep::ui
