/*
 * Builds the complete HTML page shown in the browser tab after the redirect, in a signed-in or a
 * cancelled variant that differ in heading, advice and closing delay.
 */
#include "clientcore/core/auth/oauth/loopback_close_page.h"

namespace velmora::oauth {

std::string loopbackClosePageHtml(LoopbackClosePage page) {
  const bool success = page == LoopbackClosePage::success;
  const std::string heading = success ? "You're signed in" : "Sign-in cancelled";
  // The text asks the user to close the tab because browsers may ignore window.close() on a tab
  // that no script opened.
  const std::string paragraph = success ? "You can close this tab and return to Velmora."
                                        : "You can close this tab and try again in Velmora.";
  // Milliseconds, kept as text because they are pasted into the script: success yields a
  // setTimeout call ending in 800.
  const std::string closeAfterMs = success ? "800" : "1200";
  // The texts are inserted without HTML escaping, so they must remain fixed strings and never
  // carry request data.
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<title>Velmora</title>\n"
         "<style>\n"
         "html,body{height:100%;margin:0}\n"
         "body{display:flex;align-items:center;justify-content:center;background:#0D0D1A;color:#ffffff;"
         "font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif}\n"
         ".box{text-align:center;padding:24px;max-width:420px}\n"
         "h1{font-size:20px;font-weight:600;margin:0 0 8px}\n"
         "p{font-size:14px;color:#b9b9c6;margin:0}\n"
         "</style>\n"
         "</head>\n"
         "<body>\n"
         "<div class=\"box\"><h1>" +
         heading + "</h1><p>" + paragraph +
         "</p></div>\n"
         "<script>setTimeout(function(){window.close();}," +
         closeAfterMs +
         ");</script>\n"
         "</body>\n"
         "</html>\n";
}

}  // namespace velmora::oauth
