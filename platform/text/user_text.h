#pragma once

// A text for the user made where Qt is not at hand: an English template with %1, %2 ...
// placeholders, the translation context it is looked up in, and the values that fill it. A
// value is a text itself: a plain one (a path, a number, the system's own words) is shown as it
// is, a template is translated as well. The front ends translate (src/common/user_text_qt.h);
// English() gives the text as written, for logs, tests and callers without a translator.
//
// Templates are written as QT_TRANSLATE_NOOP("Context", "text") so that lupdate finds them; the
// macro is defined here exactly as Qt defines it, so either header may come first.

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace korvala {

class UserText {
public:
    UserText() = default;

    // `source` (a QT_TRANSLATE_NOOP literal) looked up in `context`; %N is the Nth of `args`,
    // each a UserText, a std::string or text (shown as is) or an integer.
    template <typename... Args>
    static UserText Format(const char* context, const char* source, Args&&... args) {
        UserText text;
        text.context_ = context;
        text.text_ = source;
        (text.args_.push_back(Value(std::forward<Args>(args))), ...);
        return text;
    }
    // Shown as it is, never translated.
    static UserText Plain(std::string value);
    // `parts` one after the other.
    static UserText Joined(std::vector<UserText> parts);

    bool empty() const { return context_ == nullptr && text_.empty() && args_.empty(); }

    // Translates a template: (context, source) to UTF-8 text with the same placeholders.
    using Translate = std::function<std::string(const char* context, const char* source)>;
    std::string Render(const Translate& translate) const;
    // Every template as written.
    std::string English() const;

private:
    static UserText Value(UserText text) { return text; }
    static UserText Value(std::string text) { return Plain(std::move(text)); }
    static UserText Value(const char* text) { return Plain(text); }
    template <typename Number>
    requires std::is_integral_v<Number>
    static UserText Value(Number number) { return Plain(std::to_string(number)); }

    const char* context_ = nullptr; // null: a plain value (text_) or parts joined (args_)
    std::string text_;
    std::vector<UserText> args_;
};

} // namespace korvala
