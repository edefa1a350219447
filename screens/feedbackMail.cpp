/*
 * Builds one support message and passes it on by one of two routes, chosen by the selected store
 * id. A true result means the message was handed over, not that it was sent.
 */
#include "screens/feedbackMail.h"

#include <string>

#include "lib/tarnwickLib.h"
#include "lib/twk_nativeHostEvents.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "res/appStoreIds.h"

namespace screens::kit {

namespace {
constexpr const char* kFile = "feedbackMail.cpp";
}  // namespace

bool sendFeedbackMail(const screenContext& context) {
    const res::Globals& globals = context.globals;
    const std::string subject = globals.appName + " App Feedback";
    // This route reports success at once; only the mail composer below can lead to false.
    if (globals.selectedAppStoreId == res::appStoreIds.windowsPhone) {
        lib::twk_nativeHostEvents({.events = &context.runtime.events()})
            .sendMail(globals.supportEmail, subject, "");
        return true;
    }
    if (!context.native.mail->compose({globals.supportEmail, subject, ""})) {
        tarnwickLib::printError("the mail composer could not be opened", kFile, "sendFeedbackMail");
        return false;
    }
    return true;
}

}  // namespace screens::kit
