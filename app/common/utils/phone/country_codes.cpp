// Country calling codes of the country picker, in the order of the English names.
// Names are each country's own; NANP territories carry their area code in the dial code.
#include "app/common/utils/phone/country_codes.h"

#include <array>

namespace zelmora {

namespace {

// clang-format off
constexpr std::array<CountryCode, 246> kCountries{{
    {"افغانستان", "AF", "AFG", "+93"},  // Afghanistan
    {"Åland", "AX", "ALA", "+358"},  // Aland Islands
    {"Shqipëria", "AL", "ALB", "+355"},  // Albania
    {"الجزائر", "DZ", "DZA", "+213"},  // Algeria
    {"American Samoa", "AS", "ASM", "+1684"},  // American Samoa
    {"Andorra", "AD", "AND", "+376"},  // Andorra
    {"Angola", "AO", "AGO", "+244"},  // Angola
    {"Anguilla", "AI", "AIA", "+1264"},  // Anguilla
    {"Antarctica", "AQ", "ATA", "+672"},  // Antarctica
    {"Antigua and Barbuda", "AG", "ATG", "+1268"},  // Antigua and Barbuda
    {"Argentina", "AR", "ARG", "+54"},  // Argentina
    {"Հայաստան", "AM", "ARM", "+374"},  // Armenia
    {"Aruba", "AW", "ABW", "+297"},  // Aruba
    {"Australia", "AU", "AUS", "+61"},  // Australia
    {"Österreich", "AT", "AUT", "+43"},  // Austria
    {"Azərbaycan", "AZ", "AZE", "+994"},  // Azerbaijan
    {"Bahamas", "BS", "BHS", "+1242"},  // Bahamas
    {"البحرين", "BH", "BHR", "+973"},  // Bahrain
    {"বাংলাদেশ", "BD", "BGD", "+880"},  // Bangladesh
    {"Barbados", "BB", "BRB", "+1246"},  // Barbados
    {"Беларусь", "BY", "BLR", "+375"},  // Belarus
    {"België", "BE", "BEL", "+32"},  // Belgium
    {"Belize", "BZ", "BLZ", "+501"},  // Belize
    {"Bénin", "BJ", "BEN", "+229"},  // Benin
    {"Bermuda", "BM", "BMU", "+1441"},  // Bermuda
    {"འབྲུག་ཡུལ", "BT", "BTN", "+975"},  // Bhutan
    {"Bolivia", "BO", "BOL", "+591"},  // Bolivia
    {"Caribisch Nederland", "BQ", "BES", "+599"},  // Bonaire, Sint Eustatius and Saba
    {"Bosna i Hercegovina", "BA", "BIH", "+387"},  // Bosnia and Herzegovina
    {"Botswana", "BW", "BWA", "+267"},  // Botswana
    {"Brasil", "BR", "BRA", "+55"},  // Brazil
    {"British Indian Ocean Territory", "IO", "IOT", "+246"},  // British Indian Ocean Territory
    {"Negara Brunei Darussalam", "BN", "BRN", "+673"},  // Brunei Darussalam
    {"България", "BG", "BGR", "+359"},  // Bulgaria
    {"Burkina Faso", "BF", "BFA", "+226"},  // Burkina Faso
    {"Burundi", "BI", "BDI", "+257"},  // Burundi
    {"Cabo Verde", "CV", "CPV", "+238"},  // Cabo Verde
    {"កម្ពុជា", "KH", "KHM", "+855"},  // Cambodia
    {"Cameroun", "CM", "CMR", "+237"},  // Cameroon
    {"Canada", "CA", "CAN", "+1"},  // Canada
    {"Cayman Islands", "KY", "CYM", "+1345"},  // Cayman Islands
    {"Centrafrique", "CF", "CAF", "+236"},  // Central African Republic
    {"Tchad", "TD", "TCD", "+235"},  // Chad
    {"Chile", "CL", "CHL", "+56"},  // Chile
    {"中国", "CN", "CHN", "+86"},  // China
    {"Christmas Island", "CX", "CXR", "+61"},  // Christmas Island
    {"Cocos (Keeling) Islands", "CC", "CCK", "+61"},  // Cocos (Keeling) Islands
    {"Colombia", "CO", "COL", "+57"},  // Colombia
    {"Komori", "KM", "COM", "+269"},  // Comoros
    {"Congo", "CG", "COG", "+242"},  // Congo
    {"République démocratique du Congo", "CD", "COD", "+243"},  // Congo, Democratic Republic of the
    {"Kūki 'Āirani", "CK", "COK", "+682"},  // Cook Islands
    {"Costa Rica", "CR", "CRI", "+506"},  // Costa Rica
    {"Côte d'Ivoire", "CI", "CIV", "+225"},  // Cote d'Ivoire
    {"Hrvatska", "HR", "HRV", "+385"},  // Croatia
    {"Cuba", "CU", "CUB", "+53"},  // Cuba
    {"Curaçao", "CW", "CUW", "+599"},  // Curacao
    {"Κύπρος", "CY", "CYP", "+357"},  // Cyprus
    {"Česko", "CZ", "CZE", "+420"},  // Czechia
    {"Danmark", "DK", "DNK", "+45"},  // Denmark
    {"Djibouti", "DJ", "DJI", "+253"},  // Djibouti
    {"Dominica", "DM", "DMA", "+1767"},  // Dominica
    {"República Dominicana", "DO", "DOM", "+1809"},  // Dominican Republic
    {"Ecuador", "EC", "ECU", "+593"},  // Ecuador
    {"مصر", "EG", "EGY", "+20"},  // Egypt
    {"El Salvador", "SV", "SLV", "+503"},  // El Salvador
    {"Guinea Ecuatorial", "GQ", "GNQ", "+240"},  // Equatorial Guinea
    {"ኤርትራ", "ER", "ERI", "+291"},  // Eritrea
    {"Eesti", "EE", "EST", "+372"},  // Estonia
    {"Eswatini", "SZ", "SWZ", "+268"},  // Eswatini
    {"ኢትዮጵያ", "ET", "ETH", "+251"},  // Ethiopia
    {"Falkland Islands", "FK", "FLK", "+500"},  // Falkland Islands (Malvinas)
    {"Føroyar", "FO", "FRO", "+298"},  // Faroe Islands
    {"Fiji", "FJ", "FJI", "+679"},  // Fiji
    {"Suomi", "FI", "FIN", "+358"},  // Finland
    {"France", "FR", "FRA", "+33"},  // France
    {"Guyane française", "GF", "GUF", "+594"},  // French Guiana
    {"Polynésie française", "PF", "PYF", "+689"},  // French Polynesia
    {"Terres australes et antarctiques françaises", "TF", "ATF", "+262"},  // French Southern Territories
    {"Gabon", "GA", "GAB", "+241"},  // Gabon
    {"Gambia", "GM", "GMB", "+220"},  // Gambia
    {"საქართველო", "GE", "GEO", "+995"},  // Georgia
    {"Deutschland", "DE", "DEU", "+49"},  // Germany
    {"Ghana", "GH", "GHA", "+233"},  // Ghana
    {"Gibraltar", "GI", "GIB", "+350"},  // Gibraltar
    {"Ελλάδα", "GR", "GRC", "+30"},  // Greece
    {"Kalaallit Nunaat", "GL", "GRL", "+299"},  // Greenland
    {"Grenada", "GD", "GRD", "+1473"},  // Grenada
    {"Guadeloupe", "GP", "GLP", "+590"},  // Guadeloupe
    {"Guam", "GU", "GUM", "+1671"},  // Guam
    {"Guatemala", "GT", "GTM", "+502"},  // Guatemala
    {"Guernsey", "GG", "GGY", "+44"},  // Guernsey
    {"Guinée", "GN", "GIN", "+224"},  // Guinea
    {"Guiné-Bissau", "GW", "GNB", "+245"},  // Guinea-Bissau
    {"Guyana", "GY", "GUY", "+592"},  // Guyana
    {"Haïti", "HT", "HTI", "+509"},  // Haiti
    {"Città del Vaticano", "VA", "VAT", "+379"},  // Holy See (Vatican City State)
    {"Honduras", "HN", "HND", "+504"},  // Honduras
    {"香港", "HK", "HKG", "+852"},  // Hong Kong
    {"Magyarország", "HU", "HUN", "+36"},  // Hungary
    {"Ísland", "IS", "ISL", "+354"},  // Iceland
    {"भारत", "IN", "IND", "+91"},  // India
    {"Indonesia", "ID", "IDN", "+62"},  // Indonesia
    {"ایران", "IR", "IRN", "+98"},  // Iran, Islamic Republic of
    {"العراق", "IQ", "IRQ", "+964"},  // Iraq
    {"Éire", "IE", "IRL", "+353"},  // Ireland
    {"Isle of Man", "IM", "IMN", "+44"},  // Isle of Man
    {"ישראל", "IL", "ISR", "+972"},  // Israel
    {"Italia", "IT", "ITA", "+39"},  // Italy
    {"Jamaica", "JM", "JAM", "+1876"},  // Jamaica
    {"日本", "JP", "JPN", "+81"},  // Japan
    {"Jersey", "JE", "JEY", "+44"},  // Jersey
    {"الأردن", "JO", "JOR", "+962"},  // Jordan
    {"Қазақстан", "KZ", "KAZ", "+7"},  // Kazakhstan
    {"Kenya", "KE", "KEN", "+254"},  // Kenya
    {"Kiribati", "KI", "KIR", "+686"},  // Kiribati
    {"조선", "KP", "PRK", "+850"},  // Korea, Democratic People's Republic of
    {"대한민국", "KR", "KOR", "+82"},  // Korea, Republic of
    {"الكويت", "KW", "KWT", "+965"},  // Kuwait
    {"Кыргызстан", "KG", "KGZ", "+996"},  // Kyrgyzstan
    {"ລາວ", "LA", "LAO", "+856"},  // Lao People's Democratic Republic
    {"Latvija", "LV", "LVA", "+371"},  // Latvia
    {"لبنان", "LB", "LBN", "+961"},  // Lebanon
    {"Lesotho", "LS", "LSO", "+266"},  // Lesotho
    {"Liberia", "LR", "LBR", "+231"},  // Liberia
    {"ليبيا", "LY", "LBY", "+218"},  // Libya
    {"Liechtenstein", "LI", "LIE", "+423"},  // Liechtenstein
    {"Lietuva", "LT", "LTU", "+370"},  // Lithuania
    {"Lëtzebuerg", "LU", "LUX", "+352"},  // Luxembourg
    {"澳門", "MO", "MAC", "+853"},  // Macao
    {"Madagasikara", "MG", "MDG", "+261"},  // Madagascar
    {"Malawi", "MW", "MWI", "+265"},  // Malawi
    {"Malaysia", "MY", "MYS", "+60"},  // Malaysia
    {"ދިވެހިރާއްޖެ", "MV", "MDV", "+960"},  // Maldives
    {"Mali", "ML", "MLI", "+223"},  // Mali
    {"Malta", "MT", "MLT", "+356"},  // Malta
    {"M̧ajeļ", "MH", "MHL", "+692"},  // Marshall Islands
    {"Martinique", "MQ", "MTQ", "+596"},  // Martinique
    {"موريتانيا", "MR", "MRT", "+222"},  // Mauritania
    {"Maurice", "MU", "MUS", "+230"},  // Mauritius
    {"Mayotte", "YT", "MYT", "+262"},  // Mayotte
    {"México", "MX", "MEX", "+52"},  // Mexico
    {"Micronesia", "FM", "FSM", "+691"},  // Micronesia, Federated States of
    {"Moldova", "MD", "MDA", "+373"},  // Moldova, Republic of
    {"Monaco", "MC", "MCO", "+377"},  // Monaco
    {"Монгол улс", "MN", "MNG", "+976"},  // Mongolia
    {"Crna Gora", "ME", "MNE", "+382"},  // Montenegro
    {"Montserrat", "MS", "MSR", "+1664"},  // Montserrat
    {"المغرب", "MA", "MAR", "+212"},  // Morocco
    {"Moçambique", "MZ", "MOZ", "+258"},  // Mozambique
    {"မြန်မာ", "MM", "MMR", "+95"},  // Myanmar
    {"Namibia", "NA", "NAM", "+264"},  // Namibia
    {"Nauru", "NR", "NRU", "+674"},  // Nauru
    {"नेपाल", "NP", "NPL", "+977"},  // Nepal
    {"Nederland", "NL", "NLD", "+31"},  // Netherlands
    {"Nouvelle-Calédonie", "NC", "NCL", "+687"},  // New Caledonia
    {"New Zealand", "NZ", "NZL", "+64"},  // New Zealand
    {"Nicaragua", "NI", "NIC", "+505"},  // Nicaragua
    {"Niger", "NE", "NER", "+227"},  // Niger
    {"Nigeria", "NG", "NGA", "+234"},  // Nigeria
    {"Niuē", "NU", "NIU", "+683"},  // Niue
    {"Norfolk Island", "NF", "NFK", "+672"},  // Norfolk Island
    {"Северна Македонија", "MK", "MKD", "+389"},  // North Macedonia
    {"Northern Mariana Islands", "MP", "MNP", "+1670"},  // Northern Mariana Islands
    {"Norge", "NO", "NOR", "+47"},  // Norway
    {"عمان", "OM", "OMN", "+968"},  // Oman
    {"پاکستان", "PK", "PAK", "+92"},  // Pakistan
    {"Palau", "PW", "PLW", "+680"},  // Palau
    {"فلسطين", "PS", "PSE", "+970"},  // Palestine, State of
    {"Panamá", "PA", "PAN", "+507"},  // Panama
    {"Papua Niugini", "PG", "PNG", "+675"},  // Papua New Guinea
    {"Paraguay", "PY", "PRY", "+595"},  // Paraguay
    {"Perú", "PE", "PER", "+51"},  // Peru
    {"Pilipinas", "PH", "PHL", "+63"},  // Philippines
    {"Pitcairn Islands", "PN", "PCN", "+64"},  // Pitcairn
    {"Polska", "PL", "POL", "+48"},  // Poland
    {"Portugal", "PT", "PRT", "+351"},  // Portugal
    {"Puerto Rico", "PR", "PRI", "+1787"},  // Puerto Rico
    {"قطر", "QA", "QAT", "+974"},  // Qatar
    {"La Réunion", "RE", "REU", "+262"},  // Reunion
    {"România", "RO", "ROU", "+40"},  // Romania
    {"Россия", "RU", "RUS", "+7"},  // Russian Federation
    {"Rwanda", "RW", "RWA", "+250"},  // Rwanda
    {"Saint-Barthélemy", "BL", "BLM", "+590"},  // Saint Barthelemy
    {"Saint Helena", "SH", "SHN", "+290"},  // Saint Helena, Ascension and Tristan da Cunha
    {"Saint Kitts and Nevis", "KN", "KNA", "+1869"},  // Saint Kitts and Nevis
    {"Saint Lucia", "LC", "LCA", "+1758"},  // Saint Lucia
    {"Saint-Martin", "MF", "MAF", "+590"},  // Saint Martin (French part)
    {"Saint-Pierre-et-Miquelon", "PM", "SPM", "+508"},  // Saint Pierre and Miquelon
    {"Saint Vincent and the Grenadines", "VC", "VCT", "+1784"},  // Saint Vincent and the Grenadines
    {"Samoa", "WS", "WSM", "+685"},  // Samoa
    {"San Marino", "SM", "SMR", "+378"},  // San Marino
    {"São Tomé e Príncipe", "ST", "STP", "+239"},  // Sao Tome and Principe
    {"السعودية", "SA", "SAU", "+966"},  // Saudi Arabia
    {"Sénégal", "SN", "SEN", "+221"},  // Senegal
    {"Србија", "RS", "SRB", "+381"},  // Serbia
    {"Seychelles", "SC", "SYC", "+248"},  // Seychelles
    {"Sierra Leone", "SL", "SLE", "+232"},  // Sierra Leone
    {"Singapore", "SG", "SGP", "+65"},  // Singapore
    {"Sint Maarten", "SX", "SXM", "+1721"},  // Sint Maarten (Dutch part)
    {"Slovensko", "SK", "SVK", "+421"},  // Slovakia
    {"Slovenija", "SI", "SVN", "+386"},  // Slovenia
    {"Solomon Islands", "SB", "SLB", "+677"},  // Solomon Islands
    {"Soomaaliya", "SO", "SOM", "+252"},  // Somalia
    {"South Africa", "ZA", "ZAF", "+27"},  // South Africa
    {"South Georgia", "GS", "SGS", "+500"},  // South Georgia and the South Sandwich Islands
    {"South Sudan", "SS", "SSD", "+211"},  // South Sudan
    {"España", "ES", "ESP", "+34"},  // Spain
    {"ශ්‍රී ලංකාව", "LK", "LKA", "+94"},  // Sri Lanka
    {"السودان", "SD", "SDN", "+249"},  // Sudan
    {"Suriname", "SR", "SUR", "+597"},  // Suriname
    {"Svalbard og Jan Mayen", "SJ", "SJM", "+47"},  // Svalbard and Jan Mayen
    {"Sverige", "SE", "SWE", "+46"},  // Sweden
    {"Schweiz", "CH", "CHE", "+41"},  // Switzerland
    {"سوريا", "SY", "SYR", "+963"},  // Syrian Arab Republic
    {"台灣", "TW", "TWN", "+886"},  // Taiwan
    {"Тоҷикистон", "TJ", "TJK", "+992"},  // Tajikistan
    {"Tanzania", "TZ", "TZA", "+255"},  // Tanzania, United Republic of
    {"ประเทศไทย", "TH", "THA", "+66"},  // Thailand
    {"Timor-Leste", "TL", "TLS", "+670"},  // Timor-Leste
    {"Togo", "TG", "TGO", "+228"},  // Togo
    {"Tokelau", "TK", "TKL", "+690"},  // Tokelau
    {"Tonga", "TO", "TON", "+676"},  // Tonga
    {"Trinidad and Tobago", "TT", "TTO", "+1868"},  // Trinidad and Tobago
    {"تونس", "TN", "TUN", "+216"},  // Tunisia
    {"Türkiye", "TR", "TUR", "+90"},  // Turkey
    {"Türkmenistan", "TM", "TKM", "+993"},  // Turkmenistan
    {"Turks and Caicos Islands", "TC", "TCA", "+1649"},  // Turks and Caicos Islands
    {"Tuvalu", "TV", "TUV", "+688"},  // Tuvalu
    {"Uganda", "UG", "UGA", "+256"},  // Uganda
    {"Україна", "UA", "UKR", "+380"},  // Ukraine
    {"الإمارات العربية المتحدة", "AE", "ARE", "+971"},  // United Arab Emirates
    {"United Kingdom", "GB", "GBR", "+44"},  // United Kingdom
    {"United States", "US", "USA", "+1"},  // United States
    {"Uruguay", "UY", "URY", "+598"},  // Uruguay
    {"Oʻzbekiston", "UZ", "UZB", "+998"},  // Uzbekistan
    {"Vanuatu", "VU", "VUT", "+678"},  // Vanuatu
    {"Venezuela", "VE", "VEN", "+58"},  // Venezuela
    {"Việt Nam", "VN", "VNM", "+84"},  // Viet Nam
    {"British Virgin Islands", "VG", "VGB", "+1284"},  // Virgin Islands, British
    {"United States Virgin Islands", "VI", "VIR", "+1340"},  // Virgin Islands, U.S.
    {"Wallis-et-Futuna", "WF", "WLF", "+681"},  // Wallis and Futuna
    {"الصحراء الغربية", "EH", "ESH", "+212"},  // Western Sahara
    {"اليمن", "YE", "YEM", "+967"},  // Yemen
    {"Zambia", "ZM", "ZMB", "+260"},  // Zambia
    {"Zimbabwe", "ZW", "ZWE", "+263"},  // Zimbabwe
}};
// clang-format on

}  // namespace

std::span<const CountryCode> countryCodes() {
  return kCountries;
}

}  // namespace zelmora
