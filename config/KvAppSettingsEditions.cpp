// The edition table: every edition string the client knows, the flag or flags
// it sets and what the setup does beside that, in comparison order.
#include "KvAppSettings.h"

#include <initializer_list>

namespace {

using Flag = bool KvAppSettings::*;
using Effect = KvAppSettings::EditionEffect;
using Edition = KvAppSettings::Edition;

// Language bits of "function-customize/LanguageDefault".
constexpr uint kLangRUS = 4;
constexpr uint kLangITA = 32;
constexpr uint kLangKOR = 2048;
constexpr uint kLangTUR = 4096;
constexpr uint kLangCHT = 0x10000;
constexpr uint kLangJPN = 0x20000;
constexpr uint kLangPOS = 0x200000;
constexpr uint kLangVIE = 0x400000;

// A stored record format that the edition of isEdition92 turns back into 0.
constexpr int kRecordFormatReplaced = 3;
constexpr int kDateFormatRussian = 4;

const char kLanguageDefault[] = "function-customize/LanguageDefault";
const char kAlarmPopup[] = "function-customize/AlarmPopup";
const char kAlarmPopupMode[] = "function-customize/AlarmPopupMode";
const char kDateFormat[] = "function-customize/DateFormat";
const char kSynchronize[] = "gen/synchronize";
const char kCheckCpuThreshold[] = "gen/checkcputhreshold";
const char kEnableMultiSound[] = "gen/enablemultisound";
const char kLiveViewStatus[] = "gen/liveviewstatus";
const char kIgnoreAllHddAlarm[] = "gen/IgnoreAllHddAlarm";
const char kCaptureType[] = "file/CaptureType";
const char kRecordType[] = "file/RecordType";
const char kFirstAutoLoginDev[] = "Login/FirstAutoLoginDev";

Effect setDefault(const char *key, const QVariant &value)
{
    return {Effect::SetDefault, QString::fromLatin1(key), value, QVariant()};
}

Effect store(const char *key, const QVariant &value)
{
    return {Effect::Store, QString::fromLatin1(key), value, QVariant()};
}

Effect storeIfReads(const char *key, const QVariant &condition, const QVariant &value)
{
    return {Effect::StoreIfReads, QString::fromLatin1(key), value, condition};
}

Effect hideTableViews() { return {Effect::HideTableViews, QString(), QVariant(), QVariant()}; }
Effect enableIpSpeaker() { return {Effect::EnableIpSpeaker, QString(), QVariant(), QVariant()}; }
Effect clearOrsandVariant() { return {Effect::ClearOrsandVariant, QString(), QVariant(), QVariant()}; }

Edition edition(const char *name, std::initializer_list<Flag> flags, std::initializer_list<Effect> effects = {})
{
    return {QString::fromUtf8(name), QVector<Flag>(flags), QVector<Effect>(effects)};
}

Edition own(const char *name, Flag flag) { return edition(name, {flag}); }

QVector<Edition> buildEditions()
{
    return {
        // Editions with effects beyond their flag.
        edition("MIRAD", {&KvAppSettings::isMirad}, {hideTableViews()}),
        edition("NORMAL", {&KvAppSettings::isNormal},
                {setDefault(kSynchronize, true), setDefault(kCheckCpuThreshold, true)}),
        edition("EDITION10", {&KvAppSettings::isEdition10}, {store(kEnableMultiSound, true)}),
        edition("SORVIK", {&KvAppSettings::isSorvik}, {setDefault(kLanguageDefault, kLangRUS)}),
        edition("QUARN", {&KvAppSettings::isQuarn}, {enableIpSpeaker()}),
        // Known, but without a flag: also keeps "gen/synchronize" false.
        edition("PLAIN", {}),
        edition("NELVAR", {&KvAppSettings::isNelvar, &KvAppSettings::isNelvar2}),
        edition("HOBRANE", {&KvAppSettings::isHobrane}, {store(kLiveViewStatus, false)}),
        edition("PLUMVANE", {&KvAppSettings::isPlumvane},
                {setDefault(kSynchronize, true), setDefault(kLanguageDefault, kLangCHT)}),
        edition("TOLVA", {&KvAppSettings::isTolva}, {hideTableViews()}),
        edition("RUSKEL", {&KvAppSettings::isRuskel}, {setDefault(kLanguageDefault, kLangRUS)}),
        edition("DENVAR", {&KvAppSettings::isDenvar}, {hideTableViews()}),
        edition("SORBELL", {&KvAppSettings::isSorbell},
                {setDefault(kAlarmPopup, true), setDefault(kAlarmPopupMode, 1),
                 setDefault(kLanguageDefault, kLangRUS)}),
        edition("ORSAND", {&KvAppSettings::isOrsand},
                {clearOrsandVariant(), setDefault(kIgnoreAllHddAlarm, true), setDefault(kCaptureType, 0),
                 setDefault(kRecordType, 1)}),
        edition("HESTAL", {&KvAppSettings::isHestal}, {enableIpSpeaker()}),
        edition("KESTRIN", {&KvAppSettings::isKestrin}, {enableIpSpeaker(), setDefault(kSynchronize, true)}),
        edition("EDITION84", {&KvAppSettings::isEdition84}, {setDefault(kCaptureType, 0)}),
        edition("DOSTREL", {&KvAppSettings::isDostrel}, {setDefault(kLanguageDefault, kLangTUR)}),
        edition("EDITION89", {&KvAppSettings::isEdition89}, {setDefault(kLanguageDefault, kLangRUS)}),
        edition("EDITION92", {&KvAppSettings::isEdition92},
                {setDefault(kLanguageDefault, kLangVIE), setDefault(kRecordType, 0),
                 storeIfReads(kRecordType, kRecordFormatReplaced, 0)}),
        edition("NUVIX", {&KvAppSettings::isNuvix}, {setDefault(kLanguageDefault, kLangKOR)}),
        edition("QEL", {&KvAppSettings::isQEL}, {setDefault(kLanguageDefault, kLangJPN)}),
        edition("OLVANE", {&KvAppSettings::isOlvane}, {setDefault(kLanguageDefault, kLangCHT)}),
        edition("EDITION107", {&KvAppSettings::isEdition107},
                {setDefault(kLanguageDefault, kLangPOS), store(kLanguageDefault, kLangPOS)}),
        edition("PADRIM", {&KvAppSettings::isPadrim}, {enableIpSpeaker()}),
        edition("EDITION109", {&KvAppSettings::isEdition109},
                {setDefault(kLanguageDefault, kLangTUR), store(kLanguageDefault, kLangTUR)}),
        edition("TILLET", {&KvAppSettings::isTillet},
                {setDefault(kLanguageDefault, kLangPOS), store(kLanguageDefault, kLangPOS)}),
        edition("WYNDLE", {&KvAppSettings::isWyndle}, {enableIpSpeaker(), setDefault(kFirstAutoLoginDev, false)}),
        edition("MERROW", {&KvAppSettings::isMerrow},
                {setDefault(kLanguageDefault, kLangCHT), store(kLanguageDefault, kLangCHT)}),
        edition("EDITION124", {&KvAppSettings::isEdition124}, {setDefault(kLanguageDefault, kLangITA)}),
        edition("EDITION125", {&KvAppSettings::isEdition125}, {setDefault(kLanguageDefault, kLangITA)}),
        edition("EDITION126", {&KvAppSettings::isEdition126}, {setDefault(kLanguageDefault, kLangRUS)}),
        edition("W.K.", {&KvAppSettings::isWK}, {setDefault(kLanguageDefault, kLangJPN)}),
        edition("Rastov", {&KvAppSettings::isRastov}, {enableIpSpeaker()}),
        edition("EDITION128", {&KvAppSettings::isEdition128}, {enableIpSpeaker(), setDefault(kSynchronize, true)}),
        edition("EDITION131", {&KvAppSettings::isEdition131},
                {setDefault(kLanguageDefault, kLangRUS), setDefault(kDateFormat, kDateFormatRussian)}),
        edition("EDITION132", {&KvAppSettings::isEdition132}, {setDefault(kLanguageDefault, kLangVIE)}),
        edition("EDITION133", {&KvAppSettings::isEdition133}, {enableIpSpeaker()}),
        edition("EDITION135", {&KvAppSettings::isEdition135}, {setDefault(kLanguageDefault, kLangRUS)}),

        // Editions that set only their own flag.
        own("HARLEN", &KvAppSettings::isHarlen),
        own("DRIMEL", &KvAppSettings::isDrimel),
        own("TALQEN", &KvAppSettings::isTalqen),
        own("PELLORIN", &KvAppSettings::isPellorin),
        own("OXL", &KvAppSettings::isOXL),
        own("QUILLON", &KvAppSettings::isQuillon),
        own("SEVRIN", &KvAppSettings::isSevrin),
        own("ULMARK", &KvAppSettings::isUlmark),
        own("ZANDOR", &KvAppSettings::isZandor),
        own("DORVEL", &KvAppSettings::isDorvel),
        own("FERROW", &KvAppSettings::isFerrow),
        own("GARROW", &KvAppSettings::isGarrow),
        own("BRELVA", &KvAppSettings::isBrelva),
        own("WISTREL", &KvAppSettings::isWistrel),
        own("OSTREVI", &KvAppSettings::isOstrevi),
        own("CORVANE", &KvAppSettings::isCorvane),
        own("Corvane Security", &KvAppSettings::isCorvaneSecurity),
        own("TAMREL", &KvAppSettings::isTamrel),
        own("OLVEST", &KvAppSettings::isOlvest),
        own("IXTRA", &KvAppSettings::isIxtra),
        own("TALMOR", &KvAppSettings::isTalmor),
        own("RAVOLT", &KvAppSettings::isRavolt),
        own("KELVANE", &KvAppSettings::isKelvane),
        own("EBRIN", &KvAppSettings::isEbrin),
        own("QIV", &KvAppSettings::isQIV),
        own("QUORIL", &KvAppSettings::isQuoril),
        own("VELMOR", &KvAppSettings::isVelmor),
        own("VELBROOK", &KvAppSettings::isVelbrook),
        own("VARDIN", &KvAppSettings::isVardin),
        own("YELMAR", &KvAppSettings::isYelmar),
        own("SONDREL", &KvAppSettings::isSondrel),
        own("WEMBRANT", &KvAppSettings::isWembrant),
        own("EDITION47", &KvAppSettings::isEdition47),
        own("EDITION48", &KvAppSettings::isEdition48),
        own("EDITION34", &KvAppSettings::isEdition34),
        own("EDITION49", &KvAppSettings::isEdition49),
        own("EDITION50", &KvAppSettings::isEdition50),
        own("EDITION51", &KvAppSettings::isEdition51),
        own("EDITION52", &KvAppSettings::isEdition52),
        own("WELGAR", &KvAppSettings::isWelgar),
        own("EDITION54", &KvAppSettings::isEdition54),
        own("EDITION56", &KvAppSettings::isEdition56),
        own("EDITION57", &KvAppSettings::isEdition57),
        own("EDITION58", &KvAppSettings::isEdition58),
        own("EDITION59", &KvAppSettings::isEdition59),
        own("EDITION62", &KvAppSettings::isEdition62),
        own("EDITION63", &KvAppSettings::isEdition63),
        own("OMBRY", &KvAppSettings::isOmbry),
        own("EDITION79", &KvAppSettings::isEdition79),
        own("EDITION67", &KvAppSettings::isEdition67),
        own("EDITION69", &KvAppSettings::isEdition69),
        own("VARNEL", &KvAppSettings::isVarnel),
        own("EDITION70", &KvAppSettings::isEdition70),
        own("EDITION71", &KvAppSettings::isEdition71),
        own("EDITION72", &KvAppSettings::isEdition72),
        own("PINDREL", &KvAppSettings::isPindrel),
        own("EDITION74", &KvAppSettings::isEdition74),
        own("EDITION78", &KvAppSettings::isEdition78),
        own("EDITION81", &KvAppSettings::isEdition81),
        own("EDITION85", &KvAppSettings::isEdition85),
        own("EDITION86", &KvAppSettings::isEdition86),
        own("EDITION87", &KvAppSettings::isEdition87),
        own("EDITION88", &KvAppSettings::isEdition88),
        own("EDITION90", &KvAppSettings::isEdition90),
        own("LUMBREY", &KvAppSettings::isLumbrey),
        own("EDITION93", &KvAppSettings::isEdition93),
        own("EDITION94", &KvAppSettings::isEdition94),
        own("EDITION96", &KvAppSettings::isEdition96),
        own("EDITION97", &KvAppSettings::isEdition97),
        own("EDITION99", &KvAppSettings::isEdition99),
        own("EDITION100", &KvAppSettings::isEdition100),
        own("EDITION36", &KvAppSettings::isEdition36),
        own("KEMRO", &KvAppSettings::isKemro),
        own("EDITION103", &KvAppSettings::isEdition103),
        own("Dravik Security", &KvAppSettings::isDravikSecurity),
        own("Quisk", &KvAppSettings::isQuisk),
        own("EDITION105", &KvAppSettings::isEdition105),
        own("SOLMEK", &KvAppSettings::isSolmek),
        own("EDITION112", &KvAppSettings::isEdition112),
        own("EDITION114", &KvAppSettings::isEdition114),
        own("EDITION115", &KvAppSettings::isEdition115),
        own("EDITION116", &KvAppSettings::isEdition116),
        own("EDITION117", &KvAppSettings::isEdition117),
        own("VEXLOR", &KvAppSettings::isVexlor),
        own("EDITION119", &KvAppSettings::isEdition119),
        own("EDITION120", &KvAppSettings::isEdition120),
        own("EDITION121", &KvAppSettings::isEdition121),
        own("EDITION122", &KvAppSettings::isEdition122),
        own("EDITION123", &KvAppSettings::isEdition123),
        own("PELLUM", &KvAppSettings::isPellum),
        own("EDITION134", &KvAppSettings::isEdition134),
        own("EDITION136", &KvAppSettings::isEdition136),

        // Editions the pages name by their own word.
        own("WEXHAM", &KvAppSettings::isWexhamEdition),
        own("PIRREL", &KvAppSettings::isPirrelEdition),
        own("DOSTAN", &KvAppSettings::isDostanEdition),
        own("TORLIN", &KvAppSettings::isTorlinEdition),
        own("ULVICK", &KvAppSettings::isUlvickEdition),
        own("FENDRY", &KvAppSettings::isFendryEdition),
        own("BRENWICK", &KvAppSettings::isBrenwickEdition),
        own("HARLUND", &KvAppSettings::isHarlundEdition),
        own("OSMERE", &KvAppSettings::isOsmereEdition),
        own("TAVISH", &KvAppSettings::isTavishEdition),
        own("CORLAN", &KvAppSettings::isCorlanEdition),
        own("PELVIN", &KvAppSettings::isPelvinEdition),
        own("TRASKO", &KvAppSettings::isTraskoEdition),
        own("PLAYBACKRIGHT", &KvAppSettings::isPlaybackRightEdition),
        own("ONLINEONLY", &KvAppSettings::isOnlineOnlyEdition),
        own("GRISTAN", &KvAppSettings::isGristanEdition),
        own("PELLAR", &KvAppSettings::isPellarEdition),
        own("WENDAK", &KvAppSettings::isWendakEdition),
        own("ORLIN", &KvAppSettings::isOrlinEdition),
        own("TASKEL", &KvAppSettings::isTaskelEdition),
        own("BRUVIA", &KvAppSettings::isBruviaEdition),
        own("QUILLAN", &KvAppSettings::isQuillanEdition),
        own("ZEMORA", &KvAppSettings::isZemoraEdition),
        own("FENDRAL", &KvAppSettings::isFendralEdition),
        own("PLESSAR", &KvAppSettings::isPlessarEdition),
        own("DARKTHEME", &KvAppSettings::isDarkThemeEdition),
        own("BLOCKLIST", &KvAppSettings::isBlockListEdition),
        own("FACEALARMLINKAGE", &KvAppSettings::isFaceAlarmLinkageEdition),
        own("DEVICEALARMRECORDDOWNLOAD", &KvAppSettings::isDeviceAlarmRecordDownloadEdition),
        own("CLIPSTRATEGY", &KvAppSettings::clipStrategyEdition),
        own("BLACKPLACEHOLDER", &KvAppSettings::blackPlaceholderEdition),
        own("POPUPAUDIO", &KvAppSettings::alarmPopupAudio),
        own("STRATEGY2", &KvAppSettings::localPlayStrategy2Edition),
        own("RECORDFOLDERPLACEHOLDER", &KvAppSettings::recordFolderPlaceholderEdition),
        own("PNGIMAGE", &KvAppSettings::pngImageEdition),
        own("RESTOREPLAY", &KvAppSettings::restorePlayEdition),
        own("MAXIMISEDMAINSTREAM", &KvAppSettings::maximisedMainStreamEdition),
        own("WEBLINK", &KvAppSettings::webLinkEdition),
        own("FIXEDWEBKEY", &KvAppSettings::fixedWebKeyEdition),
        own("DARKSCHEME", &KvAppSettings::darkSchemeEdition),
        own("GREYSCHEME", &KvAppSettings::greySchemeEdition),
        own("SILVERSCHEME", &KvAppSettings::silverSchemeEdition),
        own("GRAPHITESCHEME", &KvAppSettings::graphiteSchemeEdition),
        own("LILACSCHEME", &KvAppSettings::lilacSchemeEdition),
        own("SANDSCHEME", &KvAppSettings::sandSchemeEdition),
        own("SAGESCHEME", &KvAppSettings::sageSchemeEdition),
        own("MOSSSCHEME", &KvAppSettings::mossSchemeEdition),
        own("HIDEALARMPICTURE", &KvAppSettings::hideAlarmPictureEdition),
        own("GROUPTREEA", &KvAppSettings::groupTreeEditionA),
        own("GROUPTREEB", &KvAppSettings::groupTreeEditionB),
        own("FREESPLITTER", &KvAppSettings::freeSplitterEdition),
        own("THREESTRATEGY", &KvAppSettings::threeStrategyEdition),
        own("SITEINFO", &KvAppSettings::siteInfoEdition),
        own("LONGLAYOUTNAME", &KvAppSettings::longLayoutNameEdition),
        own("HIDEPRIVATEFORMAT", &KvAppSettings::hidePrivateFormatEdition),
        own("ALTDOWNLOADHEADERS", &KvAppSettings::altDownloadHeadersEdition),
        own("TINTEDSEARCHPANEL", &KvAppSettings::tintedSearchPanelEdition),
        own("PLAINPAGEBUTTONS", &KvAppSettings::plainPageButtonsEdition),
        own("LAYOUTS80AND100", &KvAppSettings::hasLayouts80And100),
        own("TREVIK", &KvAppSettings::isTrevik),
        own("JORVANE", &KvAppSettings::isJorvane),
        own("BRETTA", &KvAppSettings::isBretta),
        own("DARVO", &KvAppSettings::isDarvo),
        own("OSKARY", &KvAppSettings::isOskary),
        own("CENDRIX", &KvAppSettings::isCendrix),
        own("PALLUM", &KvAppSettings::isPallum),
        own("GAVROW", &KvAppSettings::isGavrow),
        own("LISSEN", &KvAppSettings::isLissen),
        own("HALCOR", &KvAppSettings::isHalcor),
        own("KETRIM", &KvAppSettings::isKetrim),
        own("WUMBRA", &KvAppSettings::isWumbra),
        own("TAVREL", &KvAppSettings::isTavrel),
        own("BRIGGAN", &KvAppSettings::isBriggan),
        own("PENTROW", &KvAppSettings::isPentrow),
        own("SORREL", &KvAppSettings::isSorrel),
        own("TAMSIN", &KvAppSettings::isTamsin),
        own("LARKSPUR", &KvAppSettings::isLarkspur),
        own("CRIMSON", &KvAppSettings::isCrimson),
        own("TAN", &KvAppSettings::isTan),
        own("VERMILION", &KvAppSettings::isVermilion),
        own("RED", &KvAppSettings::isRed),
        own("NAVY", &KvAppSettings::isNavy),
        own("GREY", &KvAppSettings::isGrey),
        own("SILVER", &KvAppSettings::isSilver),
        own("CHARCOAL", &KvAppSettings::isCharcoal),
        own("DARK", &KvAppSettings::isDark),
        own("PEARL", &KvAppSettings::isPearl),
        own("MINT", &KvAppSettings::isMint),
        own("VIOLET", &KvAppSettings::isViolet),
        own("ORANGE", &KvAppSettings::isOrange),
        own("MAROON", &KvAppSettings::isMaroon),
        own("TANGERINE", &KvAppSettings::isTangerine),
        own("TEAL", &KvAppSettings::isTeal),
        own("QUIMBRY", &KvAppSettings::isQuimbry),
        own("LAYOUT64", &KvAppSettings::isLayout64Edition),
        own("EDITIONA", &KvAppSettings::isEditionA),
        own("EDITIONB", &KvAppSettings::isEditionB),
        own("EDITIONC", &KvAppSettings::isEditionC),
        own("EDITIOND", &KvAppSettings::isEditionD),
        own("LIGHTTEXT", &KvAppSettings::isLightText),
        own("DIRECTIONALHOTSPOT", &KvAppSettings::isDirectionalHotSpotEdition),
    };
}

} // namespace

const QVector<KvAppSettings::Edition> &KvAppSettings::editions()
{
    static const QVector<Edition> table = buildEditions();
    return table;
}
