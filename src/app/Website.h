#pragma once

#include <QUrl>

// The maker's web pages the app links to. Their origin is a build setting
// (CORVANE_WEBSITE_ORIGIN); the paths are fixed.
namespace Website {

QUrl root();
// The root as the Help menu links it.
QUrl helpRoot();
QUrl faq();
QUrl terms();
QUrl privacy();

} // namespace Website
