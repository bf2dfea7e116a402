#pragma once

// The host's environment queries: which edition of the host runs, and its primary UI language.
using ApplicationType = int;
using LanguageID = int;

constexpr LanguageID kLanguage_English = 1;
constexpr LanguageID kLanguage_Japanese = 17;

ApplicationType GetApplicationType();
LanguageID GetPrimaryLanguageID();

namespace host {

// Set by the host program at start and by tests.
void SetApplicationType(ApplicationType type);
void SetPrimaryLanguageID(LanguageID language);

}  // namespace host
