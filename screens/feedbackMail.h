#pragma once
// The message to support that the settings screen and the rating prompt open.
#include "screens/screenContext.h"

namespace screens::kit {

// Opens a message to the configuration's support address, the subject the app's name followed by
// " App Feedback", no body. On the windowsPhone store the native host is asked with the event
// "C2N_SendMail"; elsewhere the platform's mail composer (on the desktop, the mailto: link) opens
// it. False, with a log line, when no composer could be opened.
bool sendFeedbackMail(const screenContext& context);

}  // namespace screens::kit
