#pragma once

#include <QString>

class AppExtension;

// Android toolchains define ANDROID as a macro; the constant keeps its name regardless.
#pragma push_macro("ANDROID")
#undef ANDROID

// The operating-system name that goes into every request address.
class QOROs
{
public:
    static const QString ANDROID;
    static const QString IOS;

    // "android" or "ios" where the application extension is supported, else the empty text.
    static QString os();

    // The platform's manufacturer text, for the view log and the launch image ("Android Linux",
    // "iOS"); the system's product name where no extension is installed.
    static QString manufacturer();

    // The rule itself, for a given extension (null: no extension).
    static QString osFor(const AppExtension *extension);

    // The extension that os() asks; null (the default) counts as not supported. The caller keeps
    // it alive for as long as it is installed.
    static void setExtension(const AppExtension *extension);
    static const AppExtension *extension();
};

#pragma pop_macro("ANDROID")
