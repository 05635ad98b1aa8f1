#pragma once

// UIKit's application: opening URLs and the notifications it posts.

#include <string>

namespace dido
{
namespace ios
{

bool openURL(const std::string &url);

} // ios

namespace notifications
{

extern const char *const UIApplicationDidBecomeActiveNotification;
extern const char *const UIApplicationWillEnterForegroundNotification;

} // notifications
} // dido
