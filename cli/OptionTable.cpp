// SPDX-License-Identifier: MIT
// ardelon-get's options, each declared once. The parser reads them, and
// --help, the manual page's OPTIONS section and the bash completion are
// written from them.
#include "cli/OptionTable.h"

#include "album/FileNames.h"
#include "album/PageWalk.h"
#include "cli/OptionValues.h"
#include "cli/ShownText.h"
#include "platform/http/HeaderText.h"
#include "platform/http/RequestHeaders.h"

namespace ardelon {
namespace {

// Declares the command-line options as rows of one table, each with its names, its kind of value,
// its texts and a setter. A setter gets its own row, the Arguments to fill, the value as text and
// an error string; it returns true when the value is taken, or false with the error worded for the
// user. Helpers do the common checks for numbers, words, seconds and header text, and the
// templates TurnOn, Keep and Number make setters for plain fields. Setters run one option at a
// time, and a repeated option usually overwrites. Some write before they check, so after false the
// Arguments may hold a refused value.
std::string Named(const OptionRow& row) { return "option '" + row.LongForm() + "'"; }

// A whole number within the option's range into `target`.
bool NumberInto(int& target, const OptionRow& row, const std::string& value, std::string& error) {
    // The range is read without a test, so a row that uses this helper must set .range; --jobs,
    // --retries, --pages and --pad do.
    const std::optional<int> number = WholeNumberIn(value, row.range->min, row.range->max);
    if (!number) {
        // The limits come from the row, so the message and the check cannot drift apart. A refused
        // "12" for --pad reads: option '--pad' takes a whole number from 0 to 9, not '12'.
        error = Named(row) + " takes a whole number from " + std::to_string(row.range->min) + " to " +
                std::to_string(row.range->max) + ", not '" + ShownText(value) + "'";
        return false;
    }
    // Written only after the check, so a refused number leaves `target` as the caller passed it.
    // For --pages that is a freshly emplaced 0 and not an empty optional, since its setter calls
    // emplace() first.
    target = *number;
    return true;
}

// One of the option's words, as its place in the list.
bool WordInto(int& target, const OptionRow& row, const std::string& value, std::string& error) {
    // The result is a position, not the word, so the order of .words in a row is part of what its
    // setter means: for --names, 0 is "number" and 1 is "original". Reordering the list without
    // changing the setter would swap the choices.
    for (size_t k = 0; k < row.words.size(); ++k) {
        // The comparison is exact: "JPG" or a shortened "orig" matches no word and is refused.
        if (value == row.words[k]) {
            target = static_cast<int>(k);
            return true;
        }
    }
    error = Named(row) + " takes ";
    for (size_t k = 0; k < row.words.size(); ++k) {
        // The first word opens with a quote, the last is joined by " or " and those between by
        // commas. {"jpg", "auto"} gives 'jpg' or 'auto'; three words would give 'a', 'b' or 'c'.
        // With a single word the first test wins, so no " or " appears.
        error += (k == 0 ? "'" : k + 1 == row.words.size() ? " or '" : ", '") + std::string(row.words[k]) + "'";
    }
    error += ", not '" + ShownText(value) + "'";
    return false;
}

bool SecondsInto(std::chrono::milliseconds& target, const OptionRow& row, const std::string& value,
                 std::string& error) {
    // The target counts milliseconds, so a value with a fraction such as 0.5 is not cut to whole
    // seconds.
    const std::optional<std::chrono::milliseconds> seconds = ParseSeconds(value);
    if (!seconds) {
        // Unlike NumberInto, the message names no limits, because rows with seconds carry no
        // range.
        error = Named(row) + " takes a number of seconds, not '" + ShownText(value) + "'";
        return false;
    }
    // --timeout, --connect-timeout and --max-time emplace their optional before calling, so "given
    // as 0" stays distinct from "not given". --wait passes a plain field, which needs no such
    // difference.
    target = *seconds;
    return true;
}

// A value that goes into a header line: no line end may hide a second one.
bool FitsOneLine(const OptionRow& row, const std::string& value, std::string& error) {
    // The length 3 is needed: built from the bare literal, the string would end at its NUL, and a
    // NUL in the value would go unnoticed. A value such as "a", CR, LF, "X: y" would otherwise put
    // a second line into the request.
    if (value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos) return true;
    // The value is not repeated in the message; the option's name is enough to find it.
    error = Named(row) + " takes no line break";
    return false;
}

// Only a folder inside FOLDER: "..", "../x" or "a/b" would be made elsewhere.
bool NewFolderNameFits(const OptionRow& row, const std::string& name, std::string& error) {
    if (IsSubFolderName(name)) return true;
    error = Named(row) + " takes the NAME of one sub-folder of FOLDER (not '.' or '..', no '/'), not '" +
            ShownText(name) + "'";
    return false;
}

// The setter of a flag that turns `field` on.
template <bool Arguments::*field>
bool TurnOn(const OptionRow&, Arguments& into, const std::string&, std::string&) {
    // The field is a template argument, so each flag gets a plain function of the signature that
    // .set takes, with no state to carry. The value and the error string have no use for a flag,
    // and it cannot fail.
    into.*field = true;
    return true;
}

// The setter of an option whose value `field` keeps as it was given.
template <auto field>
bool Keep(const OptionRow&, Arguments& into, const std::string& value, std::string&) {
    // `auto` lets the field be a member of any type that a std::string can be assigned to. Nothing
    // is checked here, so patterns and file names are stored as typed and a bad one has to be
    // reported by whoever uses it. Given twice, the option keeps the later value, which is also
    // how the command line overrides the configuration file.
    into.*field = value;
    return true;
}

// The setter of a whole number within the option's range.
template <int Arguments::*field>
bool Number(const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
    // Serves int members that sit directly in Arguments. --pages is an optional and --pad lies
    // inside `naming`, which a pointer to a member of Arguments cannot reach, so these two call
    // NumberInto from lambdas of their own.
    return NumberInto(into.*field, row, value, error);
}

// Takes whole seconds, so a default constant with a finer unit would not compile here rather than
// be shown rounded.
std::string Seconds(std::chrono::seconds seconds) { return std::to_string(seconds.count()); }

// A default-made Arguments, read for the default texts of --jobs and --retries, so that the
// documentation shows the values the program really starts with. It is a static of this file:
// calling OptionTable() from another file's static initialiser could read it before it is
// constructed.
const Arguments kDefaults;

}  // namespace

std::string OptionRow::ShownValueName() const {
    // An explicit name wins over the list of words: --next suggests only "auto" but shows
    // "auto|REGEX", as it takes more than its words.
    if (!valueName.empty()) return std::string(valueName);
    std::string joined;
    // Without a name the words themselves are shown: --names gives "number|original". A row with
    // neither, as a flag has, gives an empty text.
    for (std::string_view word : words) joined += (joined.empty() ? "" : "|") + std::string(word);
    return joined;
}

// The order of the rows is what readers see: --help, the manual page and the completion list all
// follow it.
const std::vector<OptionRow>& OptionTable() {
    // Built on the first call and once only, which C++ guarantees even when several threads call
    // together. The designated initialisers must follow the order in which OptionRow declares its
    // fields, or the row does not compile. A field left out takes OptionRow's default; flags rely
    // on this for .value, and most rows for .inConfigFile. Rows that need a default text or a
    // range compute it here from the constants the program itself uses.
    static const std::vector<OptionRow> table = {
        {.name = "new-folder",
         .value = OptionValue::AfterEquals,
         .valueName = "NAME",
         .completion = ValueCompletion::Text,
         .help = "save into a new sub-folder NAME of FOLDER instead; without NAME it is named after the current "
                 "date and time (24-hour clock)",
         .manual = R"roff(Save into a new sub-folder
.I NAME
of
.I FOLDER
instead of
.I FOLDER
itself.
Without
.I NAME
the sub-folder is named after the current date and time, the hour written
from 00 to 23 whatever the locale's clock.
With several links, each album's folder is made inside it.
A
.I NAME
that is
.B .\&
or
.B ..\&
or holds a
.B /
names no sub-folder and ends the run with status 2 before anything is fetched.
.I NAME
may be written in any script.
The name follows only an equals sign:
.B \-\-new\-folder
followed by a word that is no link is refused with a hint to write
.BR \-\-new\-folder=\c
.IR NAME .)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // The wish for a new folder is kept apart from its name, because a folder without
                 // a NAME is valid too: it is then named after the date and time, or after the
                 // title with --album-name title.
                 into.newFolder = true;
                 // Overwrites also with an empty value, so a bare --new-folder on the command line
                 // drops a NAME that the configuration file gave.
                 into.name = value;
                 // Empty is tested first, as it means "no NAME" and not a bad one;
                 // NewFolderNameFits would be asked about a name nobody typed. The name is already
                 // stored at this point, so on false `into` holds the refused one.
                 return value.empty() || NewFolderNameFits(row, value, error);
             }},
        {.name = "directory-prefix",
         .shortName = "P",
         .value = OptionValue::Required,
         .valueName = "DIR",
         .completion = ValueCompletion::Folder,
         // It changes what the words of the command line are.
         .inConfigFile = false,
         .help = "save into DIR instead of a FOLDER argument: every other word is then a LINK",
         .manual = R"roff(Save into
.I DIR
as into
.IR FOLDER :
every word of the command line that is no option is then a
.IR LINK .
.I DIR
is made, with its parents, when it is missing, as
.I FOLDER
is.)roff",
         .set = Keep<&Arguments::directory>},
        {.name = "input-file",
         .shortName = "i",
         .value = OptionValue::Required,
         .valueName = "FILE",
         .completion = ValueCompletion::File,
         .help = "read links from FILE, one per line, after the LINK arguments; empty lines and lines starting "
                 "with # are skipped; - is standard input",
         .manual = R"roff(Read links from
.IR FILE ,
one per line, after those given as arguments.
Empty lines and lines that begin with
.B #
are skipped; line ends may be LF or CR LF.
.I FILE
.B \-
reads standard input.)roff",
         .set =
             [](const OptionRow&, Arguments& into, const std::string& value, std::string&) {
                 // Appends instead of overwriting, so the option may be repeated and the files are
                 // kept in the order given. The file is not opened here, and "-" is stored like
                 // any other name; telling standard input apart is left to the reader of the list.
                 into.inputFiles.push_back(value);
                 return true;
             }},
        {.name = "jobs",
         .value = OptionValue::Required,
         .valueName = "N",
         .completion = ValueCompletion::Text,
         .range = OptionRow::Range{1, platform::kMostPicturesInFlight},
         .defaultText = std::to_string(kDefaults.jobs),
         .help = "picture requests in flight at once",
         .manual = R"roff(Keep up to
.I N
picture requests in flight at once.
.B \-\-jobs 1
fetches one picture after the other.
Files and log lines keep the order of the pictures either way.
The pictures fetched ahead of the one whose turn it is hold about 64 MiB on
the disk at most; beyond that they wait, also those already coming.)roff",
         .set = Number<&Arguments::jobs>},
        {.name = "retries",
         .value = OptionValue::Required,
         .valueName = "N",
         .completion = ValueCompletion::Text,
         .range = OptionRow::Range{0, kMaxRetries},
         .defaultText = std::to_string(kDefaults.retries),
         .help = "fetch a failed picture again up to N more times",
         .manual = R"roff(Fetch a picture again, up to
.I N
more times, when its transfer broke off, no response came,
or the server answered with a status of 500 or above or 429 (too many requests).
The pause before each new attempt grows: 1, 2, 4, ... seconds, at most 30;
a
.B Retry\-After
answer of up to 60 seconds is followed, a longer one counts as 60.
What is stored is the last attempt's answer.
Any other status of 400 or above is stored as it came, without a new attempt.
A picture waiting out its pause holds none of the others back.
A refused certificate, a refused transfer coding or an address that cannot be
fetched is not tried again.)roff",
         .set = Number<&Arguments::retries>},
        {.name = "pattern",
         .value = OptionValue::Required,
         .valueName = "REGEX",
         .completion = ValueCompletion::Text,
         .help = "find the pictures with REGEX (PCRE2 syntax) over the page's text instead: the address is group "
                 "'url', else group 1, else the match",
         .manual = R"roff(Find the pictures with
.I REGEX
instead of the built-in picture pattern: a regular expression in PCRE2's own
syntax, run in UTF mode over the page's text.
Each match gives one picture: the group named
.B url
when the pattern has one, else group 1, else the whole match.
Relative addresses are read against the page as with
.BR \-\-pictures .
A pattern PCRE2 rejects ends the run with status 2 and PCRE2's message and
offset, before any request.
An empty match gives no picture.
The matching of a page has one budget of steps that grows with the page's
length, and each search at most 10 million steps and 256 MiB: a pattern that
passes them ends that page's matching there, with a warning and status 4; the
matches before are kept.)roff",
         .set = Keep<&Arguments::pattern>},
        {.name = "pictures",
         .help = "find the pictures in the page's markup instead: <img> (the largest srcset candidate, "
                 "lazy-loading attributes), <picture>, a linked full size around a thumbnail, og:image; each "
                 "address once",
         .manual = R"roff(Find the pictures in the page's markup instead, read by an HTML parser
(libxml2's): every
.B <img>
and
.BR og:image ,
one address per picture, in page order, each address once.
Of a picture the address taken is, best first: the picture file an
.B <a href>
around it links to (by the extension .jpg .jpeg .png .gif .webp .avif .bmp, in
any letter case: the full size behind a thumbnail), the largest candidate of
.B data\-srcset
or
.BR data\-lazy\-srcset ,
.BR data\-src ,
.BR data\-lazy\-src ,
.BR data\-original ,
the largest candidate of
.B srcset
(also of the
.B <source>
elements of its
.BR <picture> ;
by width, else by density), then
.BR src .
Scripts, styles, comments, textarea and noscript contents are never read as
markup.
Elements left open, as broken markup leaves them, are followed up to 65536 deep;
markup nested deeper, or that makes the parser look through its open elements
for stray end tags more than a page of its size may, is read up to that point,
with a warning and status 4.
Relative addresses are read as a browser reads them: against the page's
.B <base href>
or its address after redirects;
.B //host/...
takes the page's scheme.
Addresses of another scheme (data:, javascript:) are passed over.)roff",
         .set = TurnOn<&Arguments::markupPictures>},
        {.name = "next",
         .value = OptionValue::Required,
         .valueName = "auto|REGEX",
         .words = {"auto"},
         .completion = ValueCompletion::Text,
         .help = "also fetch the pages that follow: auto follows rel=\"next\" links, REGEX a pattern's group 'url' "
                 "or 1; the pictures are numbered on",
         .manual = R"roff(Also fetch the pages that follow the album page:
.B auto
follows the first
.B <link rel="next">
or
.BR "<a rel=""next"">" ,
.I REGEX
the first match of a pattern (group
.B url
or 1) that gives an address.
The pictures of all pages are numbered on in one folder.
The walk ends at a page that names no next page or one already fetched, or
after
.B \-\-pages
pages.
Each page is fetched as the first; a later page that does not come ends the
walk with a warning, the pictures of the pages before it are saved, and the
album's status is 4.)roff",
         .set = Keep<&Arguments::next>},
        {.name = "pages",
         .value = OptionValue::Required,
         .valueName = "N",
         .completion = ValueCompletion::Text,
         .range = OptionRow::Range{1, kMostPages},
         .defaultText = std::to_string(kDefaultPages),
         .help = "with --next, fetch at most N pages",
         .manual = R"roff(With
.BR \-\-next ,
fetch at most
.I N
pages of an album.)roff",
         .set = [](const OptionRow& row, Arguments& into, const std::string& value,
                   std::string& error) { return NumberInto(into.pages.emplace(), row, value, error); }},
        {.name = "continue",
         .shortName = "c",
         .help = "keep the pictures of an earlier run into FOLDER that the server says are whole; complete cut "
                 "ones with a range request",
         .manual = R"roff(Finish an earlier run into the same folder.
A picture whose file is already whole is not fetched again;
a picture whose file was cut short is completed with a range request where the
server allows that, and fetched whole where it does not.
Whole means the length the server gives for the picture, never a guess from the
file alone: every picture with a file costs one request for the bytes after
its end, which the server answers with the length alone when there are none.
A 416 answer without
.B Content\-Range
gives no length: the picture is then asked for once more, whole and without a
range, and taken as any whole answer is.
The file changes only for bytes that are verifiably the picture:
the rest that a partial answer's range covers, starting at the file's end,
or the whole picture in an answer that arrives with all the bytes its length
announces.
Any other outcome (an error answer, a break, retries spent, an answer of
unknown length) leaves the file byte for byte as it was and counts the
picture as failed.
The request carries
.B If\-Range
with the file's time, so a picture that changed on the server since comes
whole instead of its new end after the old start.)roff",
         .set = TurnOn<&Arguments::resume>},
        {.name = "cookies",
         .value = OptionValue::Required,
         .valueName = "FILE",
         .completion = ValueCompletion::File,
         .help = "send the cookies of FILE (Netscape cookies file format) that match a request's host, path and "
                 "scheme",
         .manual = R"roff(Send cookies from
.IR FILE ,
a cookies file in the Netscape format that
.BR "curl \-c" ,
.B wget \-\-save\-cookies
and browser extensions write (seven fields separated by tabs: domain,
sub-domains flag, path, secure flag, expiry time, name, value).
The cookies that match a request's host, path and scheme and have not expired
go with the album page request and with every picture request;
a picture on a host the file has no cookies for gets none.
A cookie goes to the sub-domains of its domain only when its flag is TRUE
(a leading dot on the domain does not change that), and not even then when
the domain is a public suffix such as com or co.uk (by the Public Suffix
List).
A host that is an IP address gets only the cookies whose domain is that
address (an IPv6 address written without brackets, as
.B curl \-c
writes it).
At most 8182 bytes of cookies go with one request, those of the longer paths
first, as curl sends them.
A malformed line, among them a cookie whose name and value together are longer
than 4096 bytes, is an error that names its line number.)roff",
         .set = Keep<&Arguments::cookieFile>},
        {.name = "print-urls",
         .shortName = "g",
         .help = "print each album's picture addresses, one per line; download nothing",
         .manual = R"roff(Print the picture addresses of each album, one per line, in order, and download
nothing; no
.I FOLDER
is given.
The output suits
.B aria2c \-i \-
or
.BR "wget \-i \-" .)roff",
         .set = TurnOn<&Arguments::printUrls>},
        {.name = "max-filesize",
         .value = OptionValue::Required,
         .valueName = "SIZE",
         .shownWithEquals = true,
         .completion = ValueCompletion::Text,
         .defaultText = std::to_string(platform::kPictureBytesCap >> 30) + "G",
         .help = "keep at most SIZE bytes of a picture (K, M, G: KiB, MiB, GiB); a larger one counts as broken "
                 "off",
         .manual = R"roff(Store at most
.I SIZE
bytes of each picture: a picture longer than that is cut there and counts as
broken off.
.I SIZE
is a number of bytes, or of kibibytes, mebibytes or gibibytes when followed by
.BR K ,
.B M
or
.BR G .
The default is far above any real picture.
To leave larger pictures out instead, without a file and without a failure,
see
.BR \-\-max\-size .)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // The parse result goes straight into the optional, so a refused value also
                 // clears one that was accepted before. The row's default text is the cap shifted
                 // right by 30 bits, which is whole GiB: a cap that is no whole number of GiB
                 // would be shown rounded down.
                 into.maxFileSize = ParseSize(value);
                 // The setter is not told how the value was typed, so the message uses the "="
                 // form in either case: "--max-filesize 12X" is reported as '--max-filesize=12X'.
                 if (!into.maxFileSize) error = "invalid size in '" + row.LongForm() + "=" + ShownText(value) + "'";
                 // A filled optional is the sign of success, so no separate flag is needed, and
                 // the error is set in exactly the case where this is false.
                 return into.maxFileSize.has_value();
             }},
        // Which pictures are taken: by place and address before any request,
        // by size as they come.
        {.name = "range",
         .value = OptionValue::Required,
         .valueName = "LIST",
         .completion = ValueCompletion::Text,
         .help = "take only the pictures at the places of LIST (1-10,15,20-; A:B:C from A before B every C-th), "
                 "each keeping its number",
         .manual = R"roff(Take only the pictures at the places
.I LIST
names, counted from 1 in page order over every page walked; the others are
neither requested nor logged.
Each picture keeps the number of its place: with
.B \-\-range 15
the one picture is
.BR 15.jpg .
.I LIST
is a list of items joined by commas:
.I N
(that place),
.IB A \- B
(from
.I A
to
.IR B ,
both included;
.BI \- B
from the first,
.IB A \-
to the last), or
.IB A : B : C
(from
.I A
up to but not including
.IR B ,
every
.IR C -th;
each part may be left out), as gallery-dl reads its
.BR \-\-range .
A list that is none of these, names place 0, runs backwards or steps by 0
ends the run with status 2 before any request.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // `error` is lent to the parser to receive its reason, which the next step wraps.
                 into.range = PictureRange::Parse(value, error);
                 // The right side is complete before the assignment, so reading `error` while
                 // replacing it works. The reason goes through ShownText because it may quote what
                 // the user typed. The result has the form: option '--range': REASON.
                 if (!into.range) error = Named(row) + ": " + ShownText(error);
                 // After a refusal the range is empty, the same state as when the option was never
                 // given; only the false result tells the two apart.
                 return into.range.has_value();
             }},
        {.name = "accept-regex",
         .value = OptionValue::Required,
         .valueName = "REGEX",
         .completion = ValueCompletion::Text,
         .help = "take only the pictures whose address REGEX (PCRE2 syntax) matches",
         .manual = R"roff(Take only the pictures whose address
.I REGEX
matches anywhere (not only as a whole), a regular expression in PCRE2's own
syntax in UTF mode, as
.B \-\-pattern
takes it; the address is the whole one that would be requested.
The others are neither requested nor logged, and keep their numbers free.
A pattern PCRE2 rejects ends the run with status 2 before any request, and an
address the pattern cannot decide within its bounds is not taken.)roff",
         .set = Keep<&Arguments::acceptRegex>},
        {.name = "reject-regex",
         .value = OptionValue::Required,
         .valueName = "REGEX",
         .completion = ValueCompletion::Text,
         .help = "leave out the pictures whose address REGEX (PCRE2 syntax) matches; it wins over --accept-regex",
         .manual = R"roff(Leave out the pictures whose address
.I REGEX
matches anywhere, read as with
.BR \-\-accept\-regex ;
a picture both patterns match is left out, as with wget.)roff",
         .set = Keep<&Arguments::rejectRegex>},
        {.name = "min-size",
         .value = OptionValue::Required,
         .valueName = "SIZE",
         .completion = ValueCompletion::Text,
         .help = "skip a picture smaller than SIZE bytes (K, M, G: KiB, MiB, GiB): no file, not failed",
         .manual = R"roff(Skip a picture smaller than
.I SIZE
bytes (written as for
.BR \-\-max\-filesize ),
judged by the length its answer announces, else once it has come whole.
A skipped picture leaves no file, counts neither as stored nor as failed (the
exit status stays 0) and is named on standard error
.RB ( "picture N ADDRESS: skipped: ..." );
the summary counts it.
It is not noted in the
.B \-\-download\-archive
and stays a picture to fetch for a later run and for
.BR \-c .
A file already in the folder is never removed or shortened for it.
Only answers of 200 to 299 are judged: an error answer stays what it was.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // Sizes are read as for --max-filesize, so 10K asks for 10240 bytes. It is not
                 // compared with --max-size here, because options arrive one at a time and the
                 // other may still come or be replaced later.
                 into.minSize = ParseSize(value);
                 // The value passes through ShownText before it reaches the terminal, as in the
                 // other messages of this table that quote one.
                 if (!into.minSize) error = "invalid size in '" + row.LongForm() + "=" + ShownText(value) + "'";
                 // Unset means no lower limit, which is why the field is an optional and not a
                 // number that starts at some value.
                 return into.minSize.has_value();
             }},
        {.name = "max-size",
         .value = OptionValue::Required,
         .valueName = "SIZE",
         .completion = ValueCompletion::Text,
         .help = "skip a picture larger than SIZE bytes: no file, not failed (--max-filesize cuts and fails it)",
         .manual = R"roff(Skip a picture larger than
.I SIZE
bytes, as
.B \-\-min\-size
skips a smaller one.
A picture whose answer announces a larger length is skipped before any of its
body is read; one without a length is broken off as soon as more than
.I SIZE
bytes have come, and nothing of it stays on the disk.
Unlike
.BR \-\-max\-filesize ,
which keeps the first bytes of a longer picture and counts it as failed, a
picture past
.B \-\-max\-size
is no fault: it is left out.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // Kept in a field of its own, apart from maxFileSize: one skips a large picture,
                 // the other cuts it. Giving one option leaves the other as it was, so both can be
                 // in force in one run.
                 into.maxSize = ParseSize(value);
                 if (!into.maxSize) error = "invalid size in '" + row.LongForm() + "=" + ShownText(value) + "'";
                 // As with the other sizes, false goes with an empty field and a worded error.
                 return into.maxSize.has_value();
             }},
        {.name = "names",
         .value = OptionValue::Required,
         .words = {"number", "original"},
         .completion = ValueCompletion::Words,
         .help = "name the files by their place on the page (the default) or after the last part of their "
                 "address (made safe; -2, -3, ... on a clash)",
         .manual = R"roff(Name the picture files by
.B number
(the default:
.BR 1.jpg ", " 2.jpg ", ..."
in the order of the page) or
.BR original :
after the last segment of the picture's address (without its query),
percent-decoded, in any script, with every "/", "\e", control character,
character that file names elsewhere refuse and character that would show the
name reordered or broken (the bidirectional controls, the line and paragraph
separators) made "_", and a leading "." made "_".
Its own extension stays when it is that of a picture
.RB ( .jpg ", " .jpeg ", " .png ", " .gif ", " .webp ", " .avif ,
in any case);
.B .jpg
is added otherwise.
A segment with nothing usable left gives the picture's number;
a name that an earlier picture of the album took gets
.BR \-2 ", " \-3 ", ..."
before its extension.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // WordInto delivers an index, while the field is an enumeration, so the index is
                 // taken into a local first.
                 int style = 0;
                 // Leaving here keeps the earlier style in force; the 0 that `style` starts with
                 // never passes for a choice of "number".
                 if (!WordInto(style, row, value, error)) return false;
                 // Index 0 is "number" and any other index becomes Original. A third word added to
                 // the row would silently act as "original" until this line tells it apart.
                 into.naming.style = style == 0 ? PictureNaming::Style::Number : PictureNaming::Style::Original;
                 return true;
             }},
        {.name = "pad",
         .value = OptionValue::Required,
         .valueName = "N",
         .completion = ValueCompletion::Text,
         .range = OptionRow::Range{0, 9},
         .help = "write the numbers of the names with N digits at least (001.jpg)",
         .manual = R"roff(Write the numbers of the names with at least
.I N
digits, zeros in front:
.B \-\-pad 3
gives
.BR 001.jpg ,
so that a file manager lists the pictures in order.)roff",
         .set = [](const OptionRow& row, Arguments& into, const std::string& value,
                   std::string& error) { return NumberInto(into.naming.pad, row, value, error); }},
        {.name = "ext",
         .value = OptionValue::Required,
         .words = {"jpg", "auto"},
         .completion = ValueCompletion::Words,
         .help = "give every file .jpg (the default), or the extension its answer's Content-Type or first bytes "
                 "show (.jpg .png .gif .webp .avif)",
         .manual = R"roff(.B jpg
(the default) gives every file the extension
.B .jpg
(or, with
.BR "\-\-names original" ,
the address's own);
.B auto
the one the picture's answer shows: its Content-Type
.RB ( image/jpeg ", " image/png ", " image/gif ", " image/webp ", " image/avif ),
else the signature of its first bytes (JPEG, PNG, GIF, WebP, AVIF), else
.BR .jpg .
With
.B \-c
(or
.BR \-nc ),
the file of an earlier run is looked for under the picture's name with each of
.BR .jpg ", " .png ", " .gif ", " .webp " and " .avif ,
in that order; the first one found is continued (or kept) and keeps its name.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // A local index again: the field is a bool, and "jpg" and "auto" are only told
                 // apart by their place in the row.
                 int ext = 0;
                 if (!WordInto(ext, row, value, error)) return false;
                 // "auto" stands at index 1 and gives true; "jpg" gives false. Assigning in both
                 // cases matters, because --ext jpg on the command line then undoes an "auto" from
                 // the configuration file.
                 into.naming.extensionFromAnswer = ext == 1;
                 return true;
             }},
        {.name = "album-name",
         .value = OptionValue::Required,
         .words = {"link", "title"},
         .completion = ValueCompletion::Words,
         .help = "name the folders of several albums, or the --new-folder folder without NAME, after the album's "
                 "link (the default) or its page's title",
         .manual = R"roff(Name the folders that several albums get, and the
.B \-\-new\-folder
folder of one album when no
.I NAME
is given, after the album's
.B link
(the default) or after its page's
.BR title :
the text of the page's first
.B <title>
element as a browser reads it (character references decoded, white space
collapsed), made safe as by
.BR "\-\-names original" .
A page without a usable title gives the link's name (or the date and time).
Such a folder is made once the album's page has come.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // Index 0 is "link" and 1 is "title", as the row lists them.
                 int name = 0;
                 if (!WordInto(name, row, value, error)) return false;
                 // Written for either word, so a later "link" takes back an earlier "title". The
                 // setter only records the choice; the title itself is known once a page has come.
                 into.titleFolders = name == 1;
                 return true;
             }},
        {.name = "download-archive",
         .value = OptionValue::Required,
         .valueName = "FILE",
         .completion = ValueCompletion::File,
         .help = "skip the pictures whose addresses FILE holds, and add those stored (an SQLite database; made "
                 "when missing)",
         .manual = R"roff(Leave out every picture whose address
.I FILE
holds, and add to it the address of every picture stored whole (or found whole
by
.BR \-c ).
A picture left out costs no request and counts as stored; its log line still
appears.
.I FILE
is an SQLite database; a missing or empty file becomes a new one.
Several runs may share one archive at the same time.
While another program holds the archive locked, the pictures are not held back
for it: that is told once, and their addresses are noted together once it is
free, at the latest at the end of the run, which then waits up to 10 seconds
for it; an address that still could not be noted is named, and the run ends
with status 1.
A file that is not such an archive (a text file, a folder, another program's
database) or cannot be read and written is left as it is, and the run ends
with status 2 before anything is fetched.
The address is recorded as the page writes it.)roff",
         .set = Keep<&Arguments::archiveFile>},
        {.name = "write-info",
         .help = "write beside each album's pictures the file ardelon-info.json: the album's link, page "
                 "address, title and time, and each picture's address, file, bytes, SHA-256, type and status",
         .manual = R"roff(Write beside each album's pictures the JSON file
.BR ardelon\-info.json :
the album's link, the address of its page's final answer, the page's title and
when it was fetched (RFC 3339, in UTC), and for each picture its place, its
address, its file's name (or why it has none), its bytes, the SHA-256 of its
file, the answer's Content-Type, Last-Modified and HTTP status, and whether its
transfer was complete.
No picture's name can be this one, as each ends in a picture extension.
The file is written whole or not at all, once the album's pictures are done
(staged in the folder, then renamed over the earlier one); one that cannot be
written is named and makes the exit status 1.
With
.B \-c
or
.B \-nc
the file of an earlier run is read first and each picture this run writes no
file of keeps its entry; a file that is no such info file is named and
replaced by what this run knows.
Texts that are no UTF-8 (a server's header values, say) have each ill-formed
sequence replaced by U+FFFD.)roff",
         .set = TurnOn<&Arguments::writeInfo>},
        {.name = "xattr",
         .help = "give each picture's file the extended attributes user.xdg.origin.url (its address) and "
                 "user.xdg.referrer.url (the album's link), as wget --xattr",
         .manual = R"roff(Give each picture's file, before it takes its name, the extended attributes
.B user.xdg.origin.url
(the picture's address) and
.B user.xdg.referrer.url
(the album's link), as
.B wget \-\-xattr
and browsers write them: without user name, password and fragment.
A file system that keeps no extended attributes is told once on standard
error, and the pictures are stored without them; a value it cannot keep is
told for its picture.
Neither changes the exit status.)roff",
         .set = TurnOn<&Arguments::xattr>},
        {.name = "no-clobber",
         .shortName = "nc",
         .help = "do not fetch a picture whose file is already in FOLDER; it counts as stored",
         .manual = R"roff(Do not fetch a picture whose file
.RI ( N .jpg)
is already in the folder, whatever it holds; it counts as stored.)roff",
         .set = TurnOn<&Arguments::noClobber>},
        {.name = "fail",
         .shortName = "f",
         .help = "store no file for an answer of 400 or more; the picture counts as failed (without it the "
                 "answer's body is stored, as the server sent it)",
         .manual = R"roff(Store no file for a picture answered with an HTTP status of 400 or above (an
error page is no picture); it counts as failed and a file already there stays
as it was.
Without this option the body of such an answer is stored as it came.)roff",
         .set = TurnOn<&Arguments::failOnError>},
        // Of -q and -v the later one wins, as in wget.
        {.name = "quiet",
         .shortName = "q",
         .help = "no run log and no progress; problems are still told on standard error",
         .manual = R"roff(Write no run log to standard output and no progress or summary to standard
error; the pictures that went wrong are still named on standard error.
Of
.B \-q
and
.B \-v
the later one counts.)roff",
         .set =
             [](const OptionRow&, Arguments& into, const std::string&, std::string&) {
                 // Clearing the other flag is what makes the later option win: -qv ends with only
                 // verbose set and -vq with only quiet. Setting one without clearing the other
                 // would leave both on, and the outcome would hang on which is tested first.
                 into.verbose = false;
                 // The value of the assignment is the true that reports success.
                 return into.quiet = true;
             }},
        {.name = "verbose",
         .shortName = "v",
         .help = "tell each request line and each answer's status line on standard error",
         .manual = R"roff(Tell on standard error each request line as it goes out
.RB ( "> GET /a.jpg HTTP/1.1" )
and each answer's status line with the length it announces
.RB ( "< HTTP/1.1 200 OK (18 bytes)" ),
for the album page and every picture, redirects included.
A user name and password in an address are left out, and control characters
are shown escaped.)roff",
         .set =
             [](const OptionRow&, Arguments& into, const std::string&, std::string&) {
                 // The counterpart of --quiet's setter; the two must stay mirror images, so that
                 // at most one of the flags is on after either has run. Thus -v on the command
                 // line also overrides "quiet" in the configuration file.
                 into.quiet = false;
                 return into.verbose = true;
             }},
        {.name = "timeout",
         .value = OptionValue::Required,
         .valueName = "SECONDS",
         .completion = ValueCompletion::Text,
         .defaultText = Seconds(kDefaultStallTimeout),
         .help = "break off a picture that gets no byte for SECONDS (0: never); it is then fetched again as "
                 "--retries allows; given, it is also the page request's bound for each phase",
         .manual = R"roff(Break off a picture whose request has gone out and that then gets no byte for
.I SECONDS
(a number, with a fraction if wanted: 0.5); it counts as broken off and is
fetched again as
.B \-\-retries
allows.
The default ends a dead connection within a minute without
cutting a slow one that still moves: even after five losses of the same
segment in a row, TCP sends it again within 32 seconds.
.B \-\-timeout 0
sets no bound, as the window does.
Given with more than 0, it is also the album page's bound for each phase of its
request (connecting, sending, waiting for each next byte), which is otherwise
30 seconds.)roff",
         .set = [](const OptionRow& row, Arguments& into, const std::string& value,
                   std::string& error) { return SecondsInto(into.timeout.emplace(), row, value, error); }},
        {.name = "connect-timeout",
         .value = OptionValue::Required,
         .valueName = "SECONDS",
         .completion = ValueCompletion::Text,
         .defaultText = Seconds(kDefaultConnectTimeout),
         .help = "give up connecting for the page or a picture after SECONDS (0: as the system allows)",
         .manual = R"roff(Give up connecting for the album page or a picture after
.I SECONDS
(the default is the page request's bound); a picture's attempt counts as failed
and is made again as
.B \-\-retries
allows.
.B 0
leaves the bound to the system (some minutes).)roff",
         .set = [](const OptionRow& row, Arguments& into, const std::string& value,
                   std::string& error) { return SecondsInto(into.connectTimeout.emplace(), row, value, error); }},
        {.name = "max-time",
         .value = OptionValue::Required,
         .valueName = "SECONDS",
         .completion = ValueCompletion::Text,
         .defaultText = Seconds(kDefaultPageTimeLimit) + " for the page, none for a picture",
         .help = "give up a request that is not done SECONDS after it began, however steadily bytes come (0: "
                 "none); a picture is then fetched again as --retries allows",
         .manual = R"roff(Give up a request that is not done
.I SECONDS
after it began, however steadily its bytes come, as
.B curl \-\-max\-time
does.
The album page's request has such a bound unless told otherwise, so that a
server that drips the page ends the run: what came of the page is then used as
for any page that came incomplete (exit status 4), and the message says that
the time was up.
A picture has no such bound unless told; past it, it counts as broken off and
is fetched again as
.B \-\-retries
allows.
.B \-\-max\-time 0
sets no bound for any request.)roff",
         .set = [](const OptionRow& row, Arguments& into, const std::string& value,
                   std::string& error) { return SecondsInto(into.maxTime.emplace(), row, value, error); }},
        {.name = "limit-rate",
         .value = OptionValue::Required,
         .valueName = "RATE",
         .completion = ValueCompletion::Text,
         .help = "download at most RATE bytes a second, the page, and all pictures together (K, M, G: KiB, MiB, "
                 "GiB; 0: no limit)",
         .manual = R"roff(Download at most
.I RATE
bytes a second, all pictures in flight together (unlike
.BR "curl \-\-limit\-rate" ,
which bounds each transfer on its own):
.I RATE
is a number of bytes, or of kibibytes, mebibytes or gibibytes when followed by
.BR K ,
.B M
or
.BR G ;
.B 0
sets no limit.
A transfer waiting for its share is not counted as silent by
.BR \-\-timeout .
The album page's request is held to it too.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // The text "0" is answered before ParseSize is asked, so "no limit" does not
                 // depend on how ParseSize treats a zero. The match is on the exact text: "00" or
                 // "0K" go to ParseSize like any other value. Both branches must have the same
                 // optional type, hence the spelled-out one around 0.
                 const std::optional<std::uint64_t> rate =
                     value == "0" ? std::optional<std::uint64_t>(0) : ParseSize(value);
                 // Worded as a rate, although the value is parsed as a size, because RATE is the
                 // name the user sees in the help.
                 if (!rate) error = "invalid rate in '" + row.LongForm() + "=" + ShownText(value) + "'";
                 // The field is a plain number, so a refused value is stored as 0, which means "no
                 // limit". The false result must therefore stop the run; going on with this
                 // Arguments would download at full speed.
                 into.limitRate = rate.value_or(0);
                 return rate.has_value();
             }},
        {.name = "wait",
         .value = OptionValue::Required,
         .valueName = "SECONDS",
         .completion = ValueCompletion::Text,
         .help = "wait SECONDS between the starts of requests, the pages' and the pictures'",
         .manual = R"roff(Wait at least
.I SECONDS
between the starts of two requests (the album's pages and its pictures, new
attempts included), as
.B wget \-\-wait
does.)roff",
         .set = [](const OptionRow& row, Arguments& into, const std::string& value,
                   std::string& error) { return SecondsInto(into.wait, row, value, error); }},
        {.name = "random-wait",
         .help = "wait 0.5 to 1.5 times --wait instead, each time anew",
         .manual = R"roff(Make each such pause 0.5 to 1.5 times
.BR \-\-wait ,
drawn anew each time.)roff",
         .set = TurnOn<&Arguments::randomWait>},
        {.name = "user-agent",
         .shortName = "U",
         .value = OptionValue::Required,
         .valueName = "TEXT",
         .completion = ValueCompletion::Text,
         .help = "send TEXT as the User-Agent of every request",
         .manual = R"roff(Send
.I TEXT
as the User\-Agent of the page request and of the picture requests, instead of
the program's own
.RB ( "Mozilla/5.0 (compatible; MSIE 9.0; ...)"
for the page,
.B "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"
for the pictures).
An empty
.I TEXT
sends none.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // An empty TEXT is taken too: it asks for no User-Agent line at all, which
                 // differs from leaving the option out.
                 into.userAgent = value;
                 // The check comes after the store, so only the result tells whether the text may
                 // be used. It is needed because TEXT becomes part of a header line in every
                 // request.
                 return FitsOneLine(row, value, error);
             }},
        {.name = "header",
         .shortName = "H",
         .value = OptionValue::Required,
         .valueName = "'NAME: VALUE'",
         .completion = ValueCompletion::Text,
         .help = "send this header line with every request (repeatable); it replaces the program's own of that "
                 "NAME; 'NAME:' sends none",
         .manual = R"roff(Send this header line with the page request and every picture request; may be
given more than once.
A line naming a header the program sends itself (User\-Agent, Accept, Cookie,
Connection, ...) replaces it, and a later line replaces an earlier one of the
same name, as with
.BR "curl \-H" ;
.RB ' NAME: '
with nothing after the colon sends no header of that name.
A value holding a line break is refused.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // Tested before the parse, so that a value with a line break gets the message
                 // about the break and not the general one about the form.
                 if (!FitsOneLine(row, value, error)) return false;
                 // Filled only to see whether the text parses; what is kept below is the text as
                 // given, not these parts.
                 platform::HeaderLine line;
                 if (!platform::ParseHeaderLine(value, line)) {
                     // The expected form is quoted in the message, since the usual slip is a
                     // missing colon, as in "Accept text/html".
                     error = Named(row) + " takes 'NAME: VALUE', not '" + ShownText(value) + "'";
                     return false;
                 }
                 // Only lines that passed both checks get here. Each is appended, also when its
                 // name was given before, and the order is kept, because the later of two lines
                 // with the same name has to win when the request is put together.
                 into.headers.push_back(value);
                 return true;
             }},
        {.name = "referer",
         .value = OptionValue::Required,
         .valueName = "URL",
         .words = {kRefererPage},
         .completion = ValueCompletion::Text,
         .help = "send URL as the Referer of every request; --referer=page sends each album's link as the "
                 "Referer of its picture requests",
         .manual = R"roff(Send
.I URL
as the Referer of every request.
.B \-\-referer=page
sends each album's own link as the Referer of its picture requests (and none
with the page request), which many picture hosts ask for; as a browser sends
a Referer, without the link's user name, password and fragment.
A Referer line of
.B \-H
wins over either.)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // The word "page" gets no treatment of its own here and is stored like an
                 // address, so the code that sends the header has to compare the field with
                 // kRefererPage. The address is not parsed either.
                 into.referer = value;
                 // A line break is the one thing refused, as the value goes into a header line
                 // like that of --user-agent.
                 return FitsOneLine(row, value, error);
             }},
        {.name = "proxy",
         .value = OptionValue::Required,
         .valueName = "[http://]HOST[:PORT]",
         .completion = ValueCompletion::Text,
         .help = "fetch the page and the pictures through this HTTP proxy",
         .manual = R"roff(Fetch the album page and the pictures through this HTTP proxy (port 80 when
none is given); https addresses are tunnelled through it.
Without this option the page and the pictures go through the proxy of the
environment (see ENVIRONMENT).)roff",
         .set =
             [](const OptionRow& row, Arguments& into, const std::string& value, std::string& error) {
                 // Shares its field with --no-proxy, so the later of the two options decides. A
                 // refused value leaves the field empty, the same state as when neither was given.
                 into.proxy = ParseProxy(value);
                 if (!into.proxy) {
                     // Named without the user name and password it may carry.
                     const std::string shown = ShownAddress(value);
                     // Quotes `shown` and not the raw value, so a mistyped proxy does not put a
                     // password on the terminal or into a log.
                     error = Named(row) + " takes an HTTP proxy as [http://]HOST[:PORT], not '" + shown + "'";
                     // The two renderings differ when ShownAddress has left something out. The
                     // added words tell the user that the name and password were seen, though the
                     // quoted address lacks them.
                     if (shown != ShownText(value)) error += " with a user name and password";
                 }
                 // The run must not go on after false: with the field empty, the proxy of the
                 // environment would be used in place of the one asked for.
                 return into.proxy.has_value();
             }},
        {.name = "no-proxy",
         .help = "use no proxy, not even one of the environment (http_proxy, ...)",
         .manual = R"roff(Fetch the page and the pictures directly, whatever the environment names.)roff",
         .set =
             [](const OptionRow&, Arguments& into, const std::string&, std::string&) {
                 // Sets the field instead of resetting it: an unset field lets the environment
                 // name the proxy, which is just what this option rules out. It also replaces an
                 // address given earlier with --proxy.
                 into.proxy = "";
                 return true;
             }},
        {.name = "cacert",
         .value = OptionValue::Required,
         .valueName = "FILE",
         .completion = ValueCompletion::File,
         .help = "trust the certificate authorities of FILE (PEM) for https, the page's and the pictures', in place "
                 "of the system's bundle",
         .manual = R"roff(Check the certificates of https servers, the album page's and the pictures',
against the certificate authorities in
.I FILE
(PEM certificates, one after the other) in place of the system's bundle, as
.B curl \-\-cacert
does; a self-signed certificate may stand there for itself.
A server whose certificate none of them signed is refused, as with the system's
bundle.)roff",
         .set =
             [](const OptionRow&, Arguments& into, const std::string& value, std::string&) {
                 // Stores the name only. The file is not opened here, so one that is missing or
                 // holds no certificate is not noticed by this setter.
                 into.caFile = value;
                 return true;
             }},
        // Of --config and --no-config the later one counts.
        {.name = "config",
         .value = OptionValue::Required,
         .valueName = "FILE",
         .completion = ValueCompletion::File,
         .inConfigFile = false,
         .help = "read the options of FILE instead of the configuration file",
         .manual = R"roff(Read the options of
.I FILE
instead of the configuration file (see FILES), in the same form.
A
.I FILE
that is missing or cannot be read ends the run with status 2.)roff",
         .set =
             [](const OptionRow&, Arguments& into, const std::string& value, std::string&) {
                 // The name is recorded and nothing is read yet. The row is marked as not allowed
                 // in the configuration file, so a file cannot name another one to be read in its
                 // place.
                 into.configFile = value;
                 // Takes back an earlier --no-config; without this, "--no-config --config FILE"
                 // would leave both settings in force.
                 into.noConfig = false;
                 return true;
             }},
        {.name = "no-config",
         .inConfigFile = false,
         .help = "do not read the configuration file",
         .manual = R"roff(Do not read the configuration file (see FILES).)roff",
         .set =
             [](const OptionRow&, Arguments& into, const std::string&, std::string&) {
                 // Drops the FILE of an earlier --config, so that no name remains beside the flag.
                 // With both setters clearing the other's field, at most one of the two is set
                 // whatever the order.
                 into.configFile.reset();
                 // Assigns and reports success in one step, as --quiet and --verbose do.
                 return into.noConfig = true;
             }},
        {.name = "help",
         .shortName = "h",
         .inConfigFile = false,
         .help = "show this help and exit",
         .manual = R"roff(Show a summary of the options and exit.)roff",
         .set = TurnOn<&Arguments::help>},
        {.name = "version",
         .inConfigFile = false,
         .help = "show the version and exit",
         .manual = R"roff(Show the version and exit.)roff",
         .set = TurnOn<&Arguments::version>},
    };
    // The vector is const and lives until the program ends, so callers may keep references or
    // pointers to its rows.
    return table;
}

}  // namespace ardelon
