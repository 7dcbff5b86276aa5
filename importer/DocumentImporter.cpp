/*
 * Runs one import: a loader reads the document and hands its elements to the write methods here,
 * which make host objects or keep copies for later steps. While pass is 0 these methods take in
 * the whole document; import then builds the scene graph and morph controllers, sets pass to 1 and
 * loads again for skin controller data alone. Materials, animations and the final placements
 * follow, since they need the objects, nodes and skins made before. Lengths and angles go through
 * conversions, which hold the settings of one document at a time, so a method calls useDocument
 * with the element's file id before it converts anything. Load errors gather in
 * MorraskErrorHandler, and the small report classes turn them into warnings.
 */
#include "importer/DocumentImporter.h"
#include "hostlink/DownloadImport.h"
#include "hostlink/HostText.h"

#include "framework/Animation.h"
#include "framework/Geometry.h"
#include "importer/AnimationAssigner.h"
#include "importer/AnimationImporter.h"
#include "importer/FloatOrDoubleValues.h"
#include "importer/GeometryImporter.h"
#include "importer/ImporterBase.h"
#include "importer/LightCameraImporter.h"
#include "importer/MaterialCreator.h"
#include "importer/MorphControllerCreator.h"
#include "importer/SceneGraphCreator.h"
#include "importer/SkinImporter.h"
#include "loader/DocumentLoader.h"

#include "base/Math.h"
#include "host/sdk/ImportObjects.h"
#include "host/sdk/Interface.h"

#include "parser/runtime/TextConverters.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

namespace Tavrin {

namespace {

// Authoring tools whose transparency values are inverted.
constexpr std::string_view INVERTED_TRANSPARENCY_TOOLS[] = {"Google SketchUp 6", "Google SketchUp 7.0", "MicroStation"};

// Names the visual scene that the opened document's scene refers to when no document holds it.
class SceneReference : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    void warnMissing(const Daskel::UniqueId& visualScene) const
    {
        warnBrokenReference(u"The scene", u"visual scene", visualScene);
    }
};

// One warning for each document with numbers the parser could not read.
class UnreadableNumbersReport : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    // The count is of the elements in that document, while the line and text are those of the
    // first one alone. An empty text drops the clause on where reading stopped.
    void report(const std::vector<UnreadableNumbers>& documents) const
    {
        for (const UnreadableNumbers& u : documents)
            logImportWarning("Document \"" + Orvane::URI(u.document).toNativePath(Orvane::URI::WINDOWS) + "\": " +
                             std::to_string(u.count) + " element(s) hold numbers that could not be read, the first on "
                             "line " + std::to_string(u.line) +
                             (u.text.empty() ? std::string() : ", where reading stopped at \"" + u.text + "\"") +
                             "; what they hold is incomplete.");
    }
};

// One warning for each piece of a document's data that the loader left out.
class LoaderLossReport : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    void report(const std::vector<LoaderLoss>& losses) const
    {
        for (const LoaderLoss& loss : losses) {
            std::string place;
            if (!loss.document.empty())
                place = "Document \"" + Orvane::URI(loss.document).toNativePath(Orvane::URI::WINDOWS) + "\"";
            if (loss.line != 0)
                place += (place.empty() ? "Line " : ", line ") + std::to_string(loss.line);
            warnOnce(utf8ToWideString(place.empty() ? loss.message : place + ": " + loss.message));
        }
    }
};

// One warning for each document whose unit was read as metres.
class UnreadUnitsReport : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    void report(const std::vector<std::string>& messages) const
    {
        for (const std::string& message : messages)
            warnOnce(utf8ToWideString(message) + u".");
    }
};

// Names each id that elements of different kinds share, once.
class SharedIdReport : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    void report(const std::vector<Morrask::SharedId>& shared) const
    {
        // In the order of the ElementKinds bits.
        static constexpr const char16_t* KIND_NAMES[] = {u"a geometry", u"a controller", u"a camera",
                                                         u"a light",    u"a node",       u"a visual scene",
                                                         u"a material", u"an effect",    u"an image"};
        // Both bits together mark the one clash that references cannot resolve, so the test
        // further down compares against the whole mask and not for a single bit.
        constexpr uint16_t MESH = Morrask::ElementKinds::GEOMETRY | Morrask::ElementKinds::CONTROLLER;
        for (const Morrask::SharedId& id : shared) {
            std::vector<std::u16string> kinds;
            // Bit n of the kinds stands for entry n of KIND_NAMES, so a new kind needs its name at
            // the same position as its bit.
            for (std::size_t bit = 0; bit < std::size(KIND_NAMES); ++bit)
                if ((id.kinds & (1u << bit)) != 0)
                    kinds.emplace_back(KIND_NAMES[bit]);
            // Joined as a sentence would list them: three kinds give "a geometry, a node and an
            // image", two give "a geometry and a node".
            std::u16string named;
            for (std::size_t i = 0; i < kinds.size(); ++i)
                named += (i == 0 ? u"" : i + 1 == kinds.size() ? u" and " : u", ") + kinds[i];
            // A mesh's source may be a geometry or a controller: references cannot tell those apart.
            const bool apart = (id.kinds & MESH) != MESH;
            warnOnce(u"Elements of different kinds have the id \"" + utf8ToWideString(id.uri) + u"\" (" + named +
                     (apart ? u"): each reference reaches the element of its kind."
                            : u"): references do not tell its geometry from its controller, so one of the two is lost."));
        }
    }
};

}  // namespace

namespace {

// Both names are tested for null first, because making a string_view from a null pointer is
// undefined.
bool isUnitMeter(const ParseErrorRecord& record)
{
    return record.elementName != nullptr && record.attributeName != nullptr &&
           std::string_view(record.elementName) == "unit" && std::string_view(record.attributeName) == "meter";
}

}  // namespace

// Sorts an error into the lists that import reports from, and returns true for severity 1 alone.
// The tests are not exclusive: an error put in one of the lists still goes on to the severity
// check and, if it is not critical, becomes lastMessage. A null error is ignored.
bool MorraskErrorHandler::handleError(const Morrask::IError* error)
{
    if (error == nullptr)
        return false;
    if (const auto* loaderError = dynamic_cast<const Morrask::LoaderError*>(error);
        loaderError && loaderError->type == Morrask::ERROR_OUTSIDE_READABLE_FOLDER && error->getSeverity() == 0)
        unreadDocuments.push_back(loaderError->message);
    if (const auto* loaderError = dynamic_cast<const Morrask::LoaderError*>(error);
        loaderError && loaderError->type == Morrask::ERROR_DOCUMENT_NOT_READ && error->getSeverity() == 0)
        unreadableDocuments.push_back(loaderError->message);
    // Data that is not valid is left out of what the loader delivers: the user hears of it.
    if (const auto* loaderError = dynamic_cast<const Morrask::LoaderError*>(error);
        collectLosses && loaderError && loaderError->type == Morrask::ERROR_DATA_NOT_VALID && error->getSeverity() == 0)
        losses.push_back({loader != nullptr ? loader->documentUriOf(loader->currentFileId()) : std::string(),
                          loaderError->line, loaderError->message});
    // An attribute value that cannot be read is taken as not given: the user hears of it too (of
    // the unit's meter value from its own report).
    if (const auto* parserError = dynamic_cast<const Morrask::SaxParserError*>(error);
        collectLosses && parserError && parserError->getRecord().type == ERROR_ATTRIBUTE_PARSING_FAILED &&
        error->getSeverity() == 0 && !isUnitMeter(parserError->getRecord())) {
        const ParseErrorRecord& record = parserError->getRecord();
        // The record's names may be null, and adding a null pointer to a std::string is undefined,
        // so an empty text takes their place.
        losses.push_back({loader != nullptr ? loader->documentUriOf(loader->currentFileId()) : parserError->getDocument(),
                          record.line,
                          std::string("The attribute \"") + (record.attributeName ? record.attributeName : "") +
                              "\" of <" + (record.elementName ? record.elementName : "") + "> holds \"" +
                              record.additionalText + "\", which cannot be read: it is taken as not given."});
    }
    // No flag stops this during the second load, so the list can grow again then. Import reports
    // it before that load, which keeps a unit from being told twice.
    if (const auto* loaderError = dynamic_cast<const Morrask::LoaderError*>(error);
        loaderError && loaderError->type == Morrask::ERROR_UNIT_NOT_READ)
        unreadUnits.push_back(loaderError->message);
    if (error->getSeverity() == 1) {
        // The first critical message is kept, as later ones are often its consequences. The flag
        // is set after the test, since the test relies on it.
        if (!criticalErrorSeen)
            criticalMessage = error->getFullErrorMessage();
        criticalErrorSeen = true;
        return true;
    }
    // Each error that is not critical overwrites this, so it holds the latest one, unlike
    // criticalMessage, which holds the first.
    lastMessage = error->getFullErrorMessage();
    const auto* parserError = dynamic_cast<const Morrask::SaxParserError*>(error);
    if (countUnreadable && parserError != nullptr && parserError->getRecord().type == ERROR_TEXTDATA_PARSING_FAILED) {
        // Named as the loader's losses name it.
        const std::string name =
            loader != nullptr ? loader->documentUriOf(loader->currentFileId()) : parserError->getDocument();
        // One entry is kept per document name. A document's first unreadable element makes the
        // entry with its line and text, and later ones raise the count alone.
        auto document = std::find_if(unreadableNumbers.begin(), unreadableNumbers.end(),
                                     [&](const UnreadableNumbers& u) { return u.document == name; });
        if (document == unreadableNumbers.end()) {
            // The text reported runs on from where reading stopped: its first word is enough.
            const std::string& text = parserError->getRecord().additionalText;
            const auto end = std::find_if(text.begin(), text.end(), [](char c) { return isParserWhitespace(c); });
            // The count starts at 0 because the increment below also runs for a new entry.
            unreadableNumbers.push_back({name, 0, parserError->getRecord().line, std::string(text.begin(), end)});
            document = std::prev(unreadableNumbers.end());
        }
        ++document->count;
    }
    return false;
}

// Turns a document's axes into the host's, where z is up. With the numbers read row by row and
// applied to column vectors, Y_UP sends (0, 1, 0) to (0, 0, 1) and (0, 0, 1) to (0, -1, 0), while
// X_UP sends (1, 0, 0) to (0, 0, 1). Any other value counts as z up and turns nothing.
Orvane::Math::Matrix4 upAxisMatrix(int32_t upAxis)
{
    switch (upAxis) {
    case Daskel::FileInfo::X_UP:
        return Orvane::Math::Matrix4({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    case Daskel::FileInfo::Y_UP:
        return Orvane::Math::Matrix4({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    default:
        return Orvane::Math::Matrix4::IDENTITY;
    }
}

// The turn between two documents' axes, made of the inner one's matrix and the inverse of the
// outer one's. Equal axes cancel to the identity. For a y-up outer and a z-up inner document it
// sends (0, 0, 1) to (0, 1, 0): what was up in the one is up in the other.
Orvane::Math::Matrix4 upAxisTurn(int32_t outer, int32_t inner)
{
    // The inverse of a turn between axes is its transpose.
    const Orvane::Math::Matrix4 outerMatrix = upAxisMatrix(outer);
    Orvane::Math::Matrix4 inverse;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            inverse.set(row, column, outerMatrix.get(column, row));
    return Orvane::Math::Matrix4::concatenate(inverse, upAxisMatrix(inner));
}

// The length of one host unit in metres: inches with a scale of 2 give 2 * 0.0254 = 0.0508. A unit
// type outside the list is taken as metres. The result is a divisor in settingsFrom.
float hostUnitInMeters(int unitType, float unitScale)
{
    switch (unitType) {
    case UNITS_INCHES: return unitScale * 0.0254f;
    case UNITS_FEET: return unitScale * 0.3048f;
    case UNITS_MILES: return unitScale * 1609.344f;
    case UNITS_MILLIMETERS: return unitScale * 0.001f;
    case UNITS_CENTIMETERS: return unitScale * 0.01f;
    case UNITS_METERS: return unitScale * 1.0f;
    case UNITS_KILOMETERS: return unitScale * 1000.0f;
    default: return unitScale;
    }
}

DocumentImporter::DocumentImporter(Interface* maxInterface, ImpInterface* importInterface, const std::string& fileName)
    : maxInterface(maxInterface), importInterface(importInterface), fileName(fileName)
{
    dummyObject = static_cast<Object*>(importInterface->Create(HELPER_CLASS_ID, DUMMY_CLASS_ID));
    // The factor from seconds to ticks: 30 frames a second of 160 ticks each give 4800. The
    // product is formed in 64 bits so that it cannot overflow an int. It does not depend on the
    // document, so applySettings leaves it alone.
    conversions.timeConversion = std::make_unique<ScaleConversionFunctor>(
        static_cast<float>(static_cast<int64_t>(GetFrameRate()) * GetTicksPerFrame()));
    extraDataHandler = std::make_unique<ExtraDataHandler>(this);
    // Conversions must exist before the first callback, so the settings of a document without an
    // asset are applied until an asset or useDocument brings others.
    applySettings(settingsFrom(nullptr));
}

DocumentImporter::~DocumentImporter() = default;

// Returns false in two different situations: through failBeforeScene, when nothing is put into the
// scene graph, and by a plain return later, when the scene already holds part of the document. The
// order of the steps is fixed, since each uses tables that the earlier ones filled.
bool DocumentImporter::import()
{
    MorraskErrorHandler errorHandler;
    // The loader builds its node trees in nodeTrees, a member, so the nodes that the tables point
    // to outlive the loader.
    std::unique_ptr<ImportLoader> loader = makeImportLoader(&errorHandler, &nodeTrees);
    if (!loader)
        return failBeforeScene(errorHandler);
    loader->registerExtraDataCallbackHandler(extraDataHandler.get());
    activeLoader = loader.get();
    // Lets the handler name the document being read when an error arrives, so it is set before
    // loading starts.
    errorHandler.loader = loader.get();
    // Clears activeLoader on every way out of import. It is declared after the loader and so
    // destroyed before it, which means the member never points to a destroyed loader.
    struct LoaderReset {
        const ImportLoader*& loader;
        ~LoaderReset() { loader = nullptr; }
    } loaderReset{activeLoader};

    // What the scene misses of a document that was not read is one warning each.
    struct UnreadWarnings : ImporterBase {
        UnreadWarnings(DocumentImporter* importer, const MorraskErrorHandler& errors)
            : ImporterBase(importer), errors(errors)
        {
        }
        // Telling the warnings in the destructor covers each return below, and also what the
        // second load added to the lists. The object is declared after the handler and the reset,
        // so the lists still exist and activeLoader is still set when this runs.
        ~UnreadWarnings() override
        {
            for (const std::string& message : errors.unreadDocuments) {
                const std::u16string text = u"Left out: " + utf8ToWideString(message) + u".";
                warnOnce(text);
                // A document refused for its folder is also passed to noteRefusedReference, while
                // one that could not be read gets the warning alone.
                noteRefusedReference(text);
            }
            for (const std::string& message : errors.unreadableDocuments)
                warnOnce(u"Left out: " + utf8ToWideString(message) + u".");
        }
        const MorraskErrorHandler& errors;
    } unreadWarnings(this, errorHandler);
    if (!loader->loadDocument(fileName, this))
        return failBeforeScene(errorHandler);
    animationChannels = loader->animationChannels();
    SharedIdReport(this).report(loader->idsSharedAcrossKinds());
    // The second load resolves nothing into the first one's trees.
    loader->releaseSidTree();
    // Once: the second load reads the same texts.
    errorHandler.countUnreadable = false;
    // Both flags are lowered before the second load, and the lists they guard are reported from
    // the first load's findings.
    errorHandler.collectLosses = false;
    UnreadableNumbersReport(this).report(errorHandler.unreadableNumbers);
    // Each document's unit once: the second load reports the opened one's again.
    UnreadUnitsReport(this).report(errorHandler.unreadUnits);
    // A file the loader refused (no COLLADA root) loads without a critical error but gives nothing.
    if (receivedNothing() && !errorHandler.message().empty())
        return failBeforeScene(errorHandler);
    // Comes after the check for an empty result, so a refused file gives its failure message
    // without a list of losses beside it.
    LoaderLossReport(this).report(errorHandler.losses);
    // Without a valid ambient colour from the document, the scene's own ambient light is left as
    // it was.
    if (ambientColorCount > 0 && ambientColor.isValid())
        importInterface->SetAmbient(0, Point3(static_cast<float>(ambientColor.red), static_cast<float>(ambientColor.green),
                                              static_cast<float>(ambientColor.blue)));
    if (errorHandler.criticalErrorSeen)
        return failBeforeScene(errorHandler);
    // Needs the objects, nodes and visual scenes of the first load. A critical error recorded by
    // now ends the import even if the step itself succeeded.
    if (!createSceneGraph() || errorHandler.criticalErrorSeen)
        return false;
    if (!MorphControllerCreator(this).create() || errorHandler.criticalErrorSeen)
        return false;
    // From here the write methods that check pass return at once. writeGlobalAsset does not check
    // it, so the second load may change the settings in force, and they are set back to the opened
    // document's afterwards.
    pass = 1;
    // Of the second load only the skin controller data has any effect (its objects carry the
    // ids, and so the documents and settings, of the first): the rest, the whole node tree
    // among it, is neither read nor kept again. Without a skin controller it has nothing to do.
    bool secondLoad = true;
    // writeController fills this table during the first load, so an empty one means that no skin
    // waits for its data and the second reading of the file is spared.
    if (!skinControllersByData.empty()) {
        loader->setObjectKinds(Morrask::ObjectKinds::SKIN_CONTROLLER_DATA);
        secondLoad = loader->loadDocument(fileName, this);
    }
    // What follows is the scene's: it takes the settings of the document the user opened.
    useDocument(OPENED_DOCUMENT);
    if (!secondLoad || errorHandler.criticalErrorSeen)
        return false;
    MorphControllerCreator(this).reportMissingSkins();
    SkinsLeftOut(this).showTheirMeshes();
    // The creator must outlive the assigner, which is given it and takes the material animations
    // from there.
    MaterialCreator materialCreator(this);
    if (!materialCreator.create())
        return false;
    AnimationAssigner assigner(this, materialCreator);
    // The first step that returns false stops the ones after it, the lights included, but not the
    // import: the lost channels are still reported and the bones still bound.
    if (assigner.assignAnimations() && assigner.assignMaterialAnimations())
        for (const Daskel::Light& light : lights)
            if (!assigner.assignLightAnimations(light))
                break;
    assigner.reportLostChannels();
    StandingBones(this).bindAtTimeZero();
    // Runs after the second load, because the skins it places the offsets over are made there.
    MorphControllerCreator(this).placeOffsetsOverSkins();
    return !errorHandler.criticalErrorSeen;
}

// Marks the import as having loaded nothing and keeps a message for the user, with a general text
// when the handler has none. It returns false so that import can return its result directly.
bool DocumentImporter::failBeforeScene(const MorraskErrorHandler& errorHandler)
{
    nothingLoaded = true;
    failureMessage = errorHandler.message();
    if (failureMessage.empty())
        failureMessage = "The document could not be loaded.";
    return false;
}

// An entry in documents counts only if an asset made it, since documentSettings also adds default
// entries for documents that are merely asked about. Cameras have no table in this list; they
// count through maxObjects, where recordObject enters even a null object.
bool DocumentImporter::receivedNothing() const
{
    return std::none_of(documents.begin(), documents.end(), [](const auto& d) { return d.second.fromAsset; }) &&
           visualScenes.empty() && libraryNodes.empty() && maxObjects.empty() &&
           materials.empty() && effects.empty() && images.empty() && lights.empty() && animationLists.empty() &&
           animationControllers.empty() && skinControllers.empty() && morphControllers.empty();
}

// A cancelled load undoes nothing here: what the callbacks have made by then stays.
void DocumentImporter::cancel(const std::string&) {}

void DocumentImporter::start() {}

void DocumentImporter::finish() {}

// Works out a document's settings without putting them in force. The scale is the document's unit
// over the host's, both in metres: with a host unit of one centimetre, a document in metres gives
// 1 / 0.01 = 100 and one in inches 0.0254 / 0.01 = 2.54.
DocumentSettings DocumentImporter::settingsFrom(const Daskel::FileInfo* asset) const
{
    int unitType = UNITS_CENTIMETERS;
    float hostScale = 1.0f;
    GetMasterUnitInfo(&unitType, &hostScale);
    DocumentSettings settings;
    // Metres, the COLLADA default, for a document that gives no unit or has no asset.
    const double metres = asset != nullptr ? asset->unit.linearUnitMeter : 1.0;
    settings.unitScale = static_cast<float>(metres) / hostUnitInMeters(unitType, hostScale);
    if (asset != nullptr) {
        settings.upAxis = asset->upAxis;
        settings.degrees = asset->unit.angularUnit == Daskel::FileInfo::Unit::DEGREES;
        settings.uri = asset->absoluteFileUri;
        // Tells these settings from the defaults of a document that gave no asset, which
        // receivedNothing relies on.
        settings.fromAsset = true;
    }
    return settings;
}

// Makes new functor objects and does not alter the old ones, so code that needs a functor should
// fetch it from conversions after the switch of documents and not keep one across it.
void DocumentImporter::applySettings(const DocumentSettings& settings)
{
    unitScale = settings.unitScale;
    upAxis = settings.upAxis;
    conversions.unitConversion = std::make_unique<ScaleConversionFunctor>(unitScale);
    conversions.inverseUnitConversion.reset();
    // A scale of 0 has no inverse, so the inverse functor stays null and its users must test for
    // that.
    if (unitScale != 0.0f)
        conversions.inverseUnitConversion = std::make_unique<ScaleConversionFunctor>(1.0f / unitScale);
    // A null functor means that the angles are in radians already and are taken as they are.
    conversions.angleConversion.reset();
    if (settings.degrees)
        conversions.angleConversion = std::make_unique<ScaleConversionFunctor>(static_cast<float>(Orvane::Math::DEGREES_TO_RADIANS));
}

// A document asked about before its asset was read, or without one, gets an entry with default
// settings and its URI from the loader. If its asset comes later, writeGlobalAsset replaces the
// entry.
const DocumentSettings& DocumentImporter::documentSettings(uint32_t fileId)
{
    auto found = documents.find(fileId);
    if (found == documents.end()) {
        DocumentSettings settings = settingsFrom(nullptr);
        if (activeLoader != nullptr)
            settings.uri = Orvane::URI(activeLoader->documentUriOf(fileId));
        found = documents.emplace(fileId, std::move(settings)).first;
    }
    return found->second;
}

// Puts a document's settings in force. It is cheap to call for each element, because the functors
// are rebuilt only when the document changes.
void DocumentImporter::useDocument(uint32_t fileId)
{
    if (fileId == documentInForce)
        return;
    applySettings(documentSettings(fileId));
    documentInForce = fileId;
}

bool DocumentImporter::writeGlobalAsset(const Daskel::FileInfo* asset)
{
    if (asset == nullptr)
        return true;
    for (const Daskel::FileInfo::ValuePair* pair : asset->valuePairs) {
        if (pair == nullptr || pair->name != "authoring_tool")
            continue;
        // A prefix is enough, so a tool name followed by further version text still matches. The
        // comparison minds upper and lower case.
        for (std::string_view tool : INVERTED_TRANSPARENCY_TOOLS)
            if (std::string_view(pair->value).starts_with(tool))
                invertTransparency = true;
    }
    // Each document's asset describes that document only: the last one read does not
    // decide for the others.
    const uint32_t fileId = activeLoader != nullptr ? activeLoader->currentFileId() : OPENED_DOCUMENT;
    // The asset's own URI is taken first and then replaced by the loader's where it has one, so
    // that documents are named in the same way throughout.
    DocumentSettings settings = settingsFrom(asset);
    if (activeLoader != nullptr)
        if (std::string uri = activeLoader->documentUriOf(fileId); !uri.empty())
            settings.uri = Orvane::URI(uri);
    // A unit whose scale to host units passes the float range would put every length there.
    if (!std::isfinite(settings.unitScale)) {
        // The shortest form of a float fits easily in 32 characters, so the conversion cannot run
        // out of room. to_chars writes no terminating zero, which is why the text is built from
        // the two ends.
        char metres[32];
        const auto end = std::to_chars(metres, metres + sizeof metres, static_cast<float>(asset->unit.linearUnitMeter)).ptr;
        UnreadUnitsReport(this).report({"The unit of the document \"" + settings.uri.getURIString() + "\" gives meter=\"" +
                                        std::string(metres, end) +
                                        "\", which host units cannot hold (past the float range): the document is read "
                                        "in metres"});
        // Only the scale falls back to metres; the up axis, the angle unit and the URI are still
        // those of the asset.
        settings.unitScale = settingsFrom(nullptr).unitScale;
    }
    // The entry, the functors and documentInForce change together. If documentInForce named
    // another document than the one applied, useDocument would skip a switch that is needed.
    documents[fileId] = settings;
    applySettings(settings);
    documentInForce = fileId;
    return true;
}

// Records the choice only. The visual scene itself may not have been read yet, so createSceneGraph
// looks it up after the load.
bool DocumentImporter::writeScene(const Daskel::Scene* scene)
{
    // Only the opened document's scene chooses; the scenes of the documents it refers to do not.
    if (pass == 0 && scene != nullptr && scene->getUniqueId().fileId == OPENED_DOCUMENT && scene->instanceVisualScene)
        visualSceneId = scene->instanceVisualScene->targetId;
    return true;
}

bool DocumentImporter::writeVisualScene(const Daskel::VisualScene* visualScene)
{
    if (pass != 0 || visualScene == nullptr)
        return true;
    // The loader makes its trees into the import's store: they are read where they are, not
    // copied, as a copy would double the nodes at the import's peak.
    const Daskel::VisualScene* kept = nodeTrees.holds(visualScene)
                                          ? visualScene
                                          : nodeTrees.keep(std::make_unique<Daskel::VisualScene>(*visualScene));
    // The table holds pointers into nodeTrees. A repeated id replaces the pointer, so the last
    // scene of an id is the one found later, and the earlier tree stays in the store.
    if (!visualScenes.insert_or_assign(kept->getUniqueId(), kept).second)
        noteRepeatedId(IdKind::VISUAL_SCENE, kept->getUniqueId());
    return VisualSceneImporter(this).importNodes(kept->rootNodes);
}

// Kept in the order of reading and without a check for repeats, in contrast to the visual scenes.
bool DocumentImporter::writeLibraryNodes(const Daskel::LibraryNodes* library)
{
    if (pass != 0 || library == nullptr)
        return true;
    const Daskel::LibraryNodes* kept =
        nodeTrees.holds(library) ? library : nodeTrees.keep(std::make_unique<Daskel::LibraryNodes>(*library));
    libraryNodes.push_back(kept);
    return NodeImporter(this).importNodes(kept->nodes);
}

bool DocumentImporter::writeGeometry(const Daskel::Geometry* geometry)
{
    // Stands before the test for a mesh, so geometries of other types are also recorded as held
    // and checked for repeated ids.
    if (pass == 0 && geometry != nullptr && !heldGeometries.insert(geometry->getUniqueId()).second)
        noteRepeatedId(IdKind::GEOMETRY, geometry->getUniqueId());
    if (pass != 0 || geometry == nullptr || geometry->getType() != Daskel::Geometry::GEO_TYPE_MESH)
        return true;
    // Must come before the import and the loops below, since both the converted mesh and unitScale
    // depend on the document in force.
    useDocument(geometry->getUniqueId().fileId);
    const auto& mesh = *static_cast<const Daskel::Mesh*>(geometry);
    GeometryImporter(this, mesh).import();
    const FloatOrDoubleValues values(mesh.positions);
    // A mesh without faces makes no host object, yet it is a whole morph target.
    if (maxObjects.contains(mesh.getUniqueId())) {
        // Holds the indices of points with a coordinate that is not finite after scaling, so a
        // finite number that overflows when scaled counts too. Three numbers make a point: i = 3
        // is point 1. With 7 numbers the loop takes two points and leaves the odd one out.
        std::vector<std::size_t> unsound;
        for (uint64_t i = 0; i + 2 < values.size(); i += 3)
            if (!std::isfinite(values.at(i) * unitScale) || !std::isfinite(values.at(i + 1) * unitScale) ||
                !std::isfinite(values.at(i + 2) * unitScale))
                unsound.push_back(std::size_t(i / 3));
        if (!unsound.empty())
            unsoundPositions[mesh.getUniqueId()] = std::move(unsound);
    } else {
        // Keeps the scaled points of a mesh that made no host object, under its name. Nothing is
        // stored when there is not even one whole point.
        PointGeometry kept{mesh.name, {}};
        kept.points.reserve(std::size_t(values.size() / 3));
        for (uint64_t i = 0; i + 2 < values.size(); i += 3)
            kept.points.emplace_back(values.at(i) * unitScale, values.at(i + 1) * unitScale, values.at(i + 2) * unitScale);
        if (!kept.points.empty())
            pointGeometries[mesh.getUniqueId()] = std::move(kept);
    }
    return true;
}

bool DocumentImporter::writeMaterial(const Daskel::Material* material)
{
    if (pass != 0 || material == nullptr || !material->getUniqueId().isValid())
        return true;
    // The first material of an id is kept. A repeated one returns here, so it cannot give its name
    // to an effect either.
    if (!materials.try_emplace(material->getUniqueId(), *material).second) {
        noteRepeatedId(IdKind::MATERIAL, material->getUniqueId());
        return true;
    }
    if (!material->instantiatedEffect.isValid())
        return true;
    const std::string& name = material->name.empty() ? material->originalId : material->name;
    // The first named material that uses an effect gives the effect its name; later ones leave it
    // unchanged.
    if (!name.empty())
        effectMaterialNames.try_emplace(material->instantiatedEffect, name);
    return true;
}

// The effect is stored by the last part of the condition, which is reached only in the first load
// and for a valid id. Its place in the order matters, as does the negation: a failed insertion
// means that the id is taken and the first effect stays.
bool DocumentImporter::writeEffect(const Daskel::Effect* effect)
{
    if (pass == 0 && effect != nullptr && effect->getUniqueId().isValid() &&
        !effects.try_emplace(effect->getUniqueId(), *effect).second)
        noteRepeatedId(IdKind::EFFECT, effect->getUniqueId());
    return true;
}

bool DocumentImporter::writeCamera(const Daskel::Camera* camera)
{
    if (pass != 0 || camera == nullptr)
        return true;
    if (!camerasSeen.insert(camera->getUniqueId()).second)
        noteRepeatedId(IdKind::CAMERA, camera->getUniqueId());
    useDocument(camera->getUniqueId().fileId);
    // A repeated id is imported again and its object replaces the earlier one in maxObjects, so
    // instances find the last camera.
    recordObject(camera->getUniqueId(), CameraImporter(this, *camera).import(), camera->name);
    return true;
}

// Stores the image within the condition, as writeEffect does, and keeps the first of an id.
bool DocumentImporter::writeImage(const Daskel::Image* image)
{
    if (pass == 0 && image != nullptr && image->getUniqueId().isValid() &&
        !images.try_emplace(image->getUniqueId(), *image).second)
        noteRepeatedId(IdKind::IMAGE, image->getUniqueId());
    return true;
}

bool DocumentImporter::writeLight(const Daskel::Light* light)
{
    if (pass != 0 || light == nullptr)
        return true;
    useDocument(light->getUniqueId().fileId);
    lights.push_back(*light);
    if (!lightPlaces.try_emplace(light->getUniqueId(), lights.size() - 1).second)
        noteRepeatedId(IdKind::LIGHT, light->getUniqueId());
    LightImporter importer(this, *light);
    // An entry under the light's id makes it a sky light, so the entry has to be there before this
    // callback runs.
    auto sky = skyLightParameters.find(light->getUniqueId());
    recordObject(light->getUniqueId(),
                 sky != skyLightParameters.end() ? importer.createSkyLight(sky->second) : importer.createLight(),
                 light->name);
    return true;
}

bool DocumentImporter::writeAnimation(const Daskel::Animation* animation)
{
    if (pass != 0 || animation == nullptr)
        return true;
    if (!animationsSeen.insert(animation->getUniqueId()).second)
        noteRepeatedId(IdKind::ANIMATION, animation->getUniqueId());
    // The keys are converted while the curve is imported, so the settings of the curve's own
    // document have to be in force by then.
    useDocument(animation->getUniqueId().fileId);
    return AnimationImporter(this, *animation, conversions).import();
}

bool DocumentImporter::writeAnimationList(const Daskel::AnimationList* animationList)
{
    if (pass != 0 || animationList == nullptr)
        return true;
    auto copy = std::make_unique<Daskel::AnimationList>(*animationList);
    animationLists[copy->getUniqueId()] = std::move(copy);
    return true;
}

// Imports the last skin data of each id by counting. The first load counts how many were followed
// by another, and the second passes over that many: with three of one id the count is 2, two are
// skipped and the third is imported. This relies on both loads delivering the data in the same
// order.
bool DocumentImporter::writeSkinControllerData(const Daskel::SkinControllerData* skinControllerData)
{
    if (skinControllerData == nullptr)
        return true;
    const Daskel::UniqueId& id = skinControllerData->getUniqueId();
    if (pass == 0) {
        // The name of the last one replaces the earlier name, in step with the data that will be
        // imported.
        if (!heldControllers.insert_or_assign(id, skinControllerData->name).second) {
            ++skinDataPassedBy[id];
            noteRepeatedId(IdKind::SKIN, id);
        }
        return true;
    }
    if (auto passed = skinDataPassedBy.find(id); passed != skinDataPassedBy.end() && passed->second > 0) {
        --passed->second;
        return true;
    }
    // The data may belong to another document than the one the second load last put in force.
    useDocument(id.fileId);
    return SkinControllerDataImporter(this, *skinControllerData).import();
}

bool DocumentImporter::writeController(const Daskel::Controller* controller)
{
    if (pass != 0 || controller == nullptr)
        return true;
    // Records the controller as held even if it is left out below, such as a skin without valid
    // data. try_emplace leaves a name that is already there.
    heldControllers.try_emplace(controller->getUniqueId());
    if (controller->getControllerType() == Daskel::Controller::SKIN_CONTROLLER) {
        const auto* skin = static_cast<const Daskel::SkinController*>(controller);
        if (!skin->skinControllerData.isValid())
            return true;
        // The first controller of an id is kept: only a copy that the table holds may be
        // named in the by-data table (a refused one is freed at once).
        auto copy = std::make_unique<Daskel::SkinController>(*skin);
        // Copied by value, because the next line may move the controller away and a reference into
        // it would depend on who owns it then.
        const Daskel::UniqueId id = copy->getUniqueId();
        const auto [kept, added] = skinControllers.try_emplace(id, std::move(copy));
        // Only an added controller is entered here. After a refused insertion, kept is the earlier
        // one, whose entry was made when it was added.
        if (added)
            skinControllersByData.emplace(kept->second->skinControllerData, kept->second.get());
    } else if (controller->getControllerType() == Daskel::Controller::MORPH_CONTROLLER) {
        auto copy = std::make_unique<Daskel::MorphController>(*static_cast<const Daskel::MorphController*>(controller));
        heldControllers[copy->getUniqueId()] = copy->name;
        // Taken before the move, and needed after it for the warning about a repeated id.
        const Daskel::UniqueId id = copy->getUniqueId();
        if (!morphControllers.try_emplace(id, std::move(copy)).second)
            noteRepeatedId(IdKind::MORPH, id);
    }
    return true;
}

bool DocumentImporter::writeFormulas(const Daskel::Formulas*)
{
    return true;
}

bool DocumentImporter::writeKinematicsScene(const Daskel::KinematicsScene*)
{
    return true;
}

// A null object is recorded as well, so the id is known although there is nothing to show for it.
// The id leads to the last object given, while an object keeps the first name it got.
void DocumentImporter::recordObject(const Daskel::UniqueId& id, Object* object, const std::string& name)
{
    maxObjects[id] = object;
    if (object != nullptr && !name.empty())
        objectNames.try_emplace(object, name);
}

// Keeps a running mean, so the single colours need not be stored. Reds of 0.2 and 0.4 give (1 *
// 0.2 + 0.4) / 2 = 0.3, and a third of 0.9 gives (2 * 0.3 + 0.9) / 3 = 0.5. The first colour is
// taken whole and starts the count at 1.
void DocumentImporter::addAmbientColor(const Daskel::Color& color)
{
    if (ambientColor.isValid()) {
        const double n = static_cast<double>(ambientColorCount);
        ambientColor.red = (n * ambientColor.red + color.red) / (n + 1);
        ambientColor.green = (n * ambientColor.green + color.green) / (n + 1);
        ambientColor.blue = (n * ambientColor.blue + color.blue) / (n + 1);
        ++ambientColorCount;
    } else {
        ambientColor = color;
        ambientColorCount = 1;
    }
}

// Builds one visual scene: the one the document's scene refers to, or the first in the table if
// there is no reference or it leads nowhere. A document without visual scenes returns true, since
// having nothing to build is no failure.
bool DocumentImporter::createSceneGraph()
{
    if (visualSceneId.isValid() && !visualScenes.contains(visualSceneId))
        SceneReference(this).warnMissing(visualSceneId);
    if (visualScenes.empty())
        return true;
    auto chosen = visualSceneId.isValid() ? visualScenes.find(visualSceneId) : visualScenes.end();
    if (chosen == visualScenes.end())
        chosen = visualScenes.begin();
    // The nodes of the scene are turned by the up axis of the document that holds them.
    useDocument(chosen->first.fileId);
    // Kept apart, because upAxis is overwritten two lines further on, when the opened document's
    // settings return.
    sceneUpAxis = upAxis;
    const bool created = SceneGraphCreator(this, chosen->second, upAxisMatrix(upAxis)).create();
    useDocument(OPENED_DOCUMENT);
    forgetNodesNotShown();
    return created;
}

// A document may hold far more nodes than the node bound lets in: what was left out is not
// looked at again. The nodes stay in the store of trees, which alone frees them.
void DocumentImporter::forgetNodesNotShown()
{
    // Notes the animation lists of the node's transformations before the node leaves
    // frameworkNodes, since it will not be found there afterwards. A classId of 0 means that no
    // list is attached.
    auto forget = [this](const Daskel::Node* node) {
        for (const Daskel::Transformation* t : node->transformations())
            if (t != nullptr && t->animationList.classId != 0)
                animationListsNotShown.push_back(t->animationList);
        frameworkNodes.erase(node->getUniqueId());
    };
    // One step of a walk with its own stack, so that a deeply nested tree cannot exhaust the call
    // stack. next is the child to visit next, and shown tells whether the node or a descendant
    // finished so far has a host node.
    struct Frame {
        const Daskel::Node* node;
        uint64_t next;
        bool shown;
    };
    for (const auto& entry : visualScenes) {
        for (const Daskel::Node* root : entry.second->rootNodes) {
            if (root == nullptr)
                continue;
            std::vector<Frame> pending{{root, 0, maxNodes.contains(root->getUniqueId())}};
            while (!pending.empty()) {
                Frame& top = pending.back();
                const Daskel::PointerArray<Daskel::Node>& children = top.node->childNodes();
                // Children are finished before their parent. The push may move the vector's
                // elements and leave top dangling, so next is advanced before it and the loop
                // starts over right after it.
                if (top.next < children.getCount()) {
                    const Daskel::Node* child = children[top.next++];
                    if (child != nullptr)
                        pending.push_back({child, 0, maxNodes.contains(child->getUniqueId())});
                    continue;
                }
                // Copied, because pop_back destroys the element and it is still needed below.
                const Frame done = pending.back();
                pending.pop_back();
                // A shown node marks its parent, and the mark climbs to the root. If only a
                // grandchild has a host node, the nodes above it are kept as well, and only
                // branches with no host node at all are forgotten.
                if (done.shown) {
                    if (!pending.empty())
                        pending.back().shown = true;
                    continue;
                }
                forget(done.node);
            }
        }
    }
}

namespace {

// What the warning on a repeated id calls the elements of each kind, and which of them the
// import takes.
struct RepeatedIdText {
    const char16_t* kind;
    const char16_t* taken;
};

// Indexed by IdKind, so the rows must follow the order of its values. The texts state which
// element wins, so they must change along with the insertion rules in the write methods.
constexpr RepeatedIdText REPEATED_ID_TEXTS[] = {
    {u"visual scenes", u"the last is the one imported"},
    {u"nodes", u"instances and animations of the id reach the last"},
    {u"geometries", u"instances of the id show the last"},
    {u"skin controllers", u"the last is imported"},
    {u"morph controllers", u"the first is imported"},
    {u"animation samplers", u"channels of the id read the first"},
    {u"effects", u"the first is imported"},
    {u"materials", u"the first is imported"},
    {u"images", u"the first is imported"},
    {u"cameras", u"instances of the id show the last"},
    {u"lights", u"instances of the id show the last"},
};
// Catches a missing or surplus row. Rows in the wrong order pass unnoticed.
static_assert(std::size(REPEATED_ID_TEXTS) == static_cast<std::size_t>(DocumentImporter::IdKind::COUNT));

// Names repeated ids as the warnings on references name ids.
class RepeatedIdReport : public ImporterBase {
public:
    using ImporterBase::ImporterBase;
    void report(const RepeatedIdText& text, const Daskel::UniqueId& id) const
    {
        // The id can be written out only while a loader is active; otherwise, or if the loader
        // gives no text, the warning goes without it.
        const std::string uri = documentImporter->activeLoader ? documentImporter->activeLoader->referenceOf(id)
                                                               : std::string();
        logWarning(u"Two or more " + std::u16string(text.kind) + u" have the id" +
                   (uri.empty() ? std::u16string() : u" \"" + utf8ToWideString(uri) + u"\"") + u": " + text.taken +
                   u".");
    }
};

}  // namespace

// An id that occurs three times in one kind is told once, as its second insertion into the set
// fails. The sets are separate for each kind, so the same id can be told again for another.
void DocumentImporter::noteRepeatedId(IdKind kind, const Daskel::UniqueId& id)
{
    if (repeatedIds[static_cast<std::size_t>(kind)].insert(id).second)
        RepeatedIdReport(this).report(REPEATED_ID_TEXTS[static_cast<std::size_t>(kind)], id);
}

// Tries the plain creation first. If that gives nothing, the class may belong to a plug-in whose
// loading was deferred: FullCD loads it, and the creation is tried once more. Null means that the
// class is unknown or still not loaded, or that the second try failed. The caller casts the result
// to the type of the super class it asked for.
void* DocumentImporter::createHostObject(SClass_ID superClassId, Class_ID classId)
{
    if (void* object = importInterface->Create(superClassId, classId))
        return object;
    ClassEntry* entry = GetCOREInterface()->GetDllDir().ClassDir().FindClassEntry(superClassId, classId);
    if (entry == nullptr)
        return nullptr;
    entry->FullCD();
    return entry->IsLoaded() ? importInterface->Create(superClassId, classId) : nullptr;
}

}  // namespace Tavrin
