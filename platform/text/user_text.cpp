/*
 * Builds texts as trees and renders them depth first. A null context_ means text_ followed by the
 * rendered parts; otherwise text_ is a template whose values are rendered with the same
 * translator.
 */
#include "text/user_text.h"

namespace korvala {

UserText UserText::Plain(std::string value) {
    UserText text;
    text.text_ = std::move(value);
    return text;
}

UserText UserText::Joined(std::vector<UserText> parts) {
    UserText text;
    text.args_ = std::move(parts);
    return text;
}

std::string UserText::Render(const Translate& translate) const {
    if (context_ == nullptr) {
        std::string out = text_;
        for (const UserText& part : args_)
            out += part.Render(translate);
        return out;
    }
    const std::string pattern = translate ? translate(context_, text_.c_str()) : text_;
    // One pass: a value that holds "%1" is not filled in again.
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        std::size_t index = 0;
        std::size_t digits = 0;
        if (pattern[i] == '%') {
            // Takes a second digit only while the number stays within the values given: with three
            // values "%12" is the first value and then "2", with twelve it is the twelfth. "%0",
            // or "%5" with two values, leaves index at 0 and is copied as it stands.
            while (digits < 2 && i + 1 + digits < pattern.size() &&
                   pattern[i + 1 + digits] >= '0' && pattern[i + 1 + digits] <= '9' &&
                   index * 10 + static_cast<std::size_t>(pattern[i + 1 + digits] - '0') <=
                       args_.size()) {
                index = index * 10 + static_cast<std::size_t>(pattern[i + 1 + digits] - '0');
                ++digits;
            }
        }
        if (index == 0) {
            out += pattern[i];
            continue;
        }
        out += args_[index - 1].Render(translate);
        i += digits;
    }
    return out;
}

std::string UserText::English() const {
    return Render(nullptr);
}

} // namespace korvala
