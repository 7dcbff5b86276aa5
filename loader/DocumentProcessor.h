// The per-document side of a load: the file loader that parses one document, the
// root parser that detects its COLLADA version, and the post-processor that
// resolves and writes what the part loaders left pending.
#pragma once

#include "loader/DocumentLoader.h"
#include "loader/ExactNumbers.h"
#include "loader/ExtraDataDispatcher.h"
#include "loader/LoaderComponent.h"

#include "parser/runtime/SaxEventHandler.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Collada14SchemaParser;
class Collada15SchemaParser;
class LibxmlSaxAdapter;

namespace Morrask {

class DocumentProcessor : public IFilePartLoader {
public:
    DocumentProcessor(DocumentLoader& documentLoader, SaxParserErrorHandler& errorAdapter,
                      ObjectKindFlags objectKinds, ObjectKindFlags& loadedKinds);

    DocumentLoader* getDocumentLoader() override { return &mDocumentLoader; }
    const DocumentLoader* getDocumentLoader() const override { return &mDocumentLoader; }

    // The whole post-processing of a load.
    void postProcess();
    void createAnimationList(const PendingAnimationBinding& binding);
    void writeAnimationLists();
    bool processInstanceControllers();
    // Writes the skin controller of the record's joints once; `retarget` points the record's
    // instance at it.
    bool createSkinController(InstanceControllerRecord& record, const Daskel::UniqueId& skinData,
                              const Daskel::UniqueId& source, const std::vector<std::string>& jointNames,
                              bool namesAreIds, bool retarget = true);
    void addSkinJointNames(const Daskel::UniqueId& skinData, const std::vector<std::string>& jointNames,
                           bool namesAreIds);
    const Orvane::URI* findControllerSourceUri(const Daskel::UniqueId& skinData);
    bool writeControllers();
    // Links the load's formulas and writes them; the table is empty afterwards.
    void writeFormulas();
    // Builds the load's one kinematics scene and hands it to the writer.
    void writeKinematics();

    // A child of the current SID node becomes current; an id is entered in the id table.
    SidTreeNode* addToSidTree(const char* id, const char* sid);
    // The parent of the current SID node becomes current.
    void moveUpInSidTree();
    SidTreeNode* getCurrentSidTreeNode() const { return mCurrentSidNode; }
    SidTreeNode* findSidTreeNodeById(const std::string& id) const;
    SidTreeNode* resolveSid(const SidAddress& address) const;
    // The url of the instance record a node stands for, or null.
    static const Orvane::URI* instanceUrl(const SidTreeNode* node);

    ExtraDataDispatcher& getExtraDataDispatcher() { return mDispatcher; }
    ObjectKindFlags getObjectKinds() const { return mObjectKinds; }
    int32_t getColladaVersion() const { return mColladaVersion; }
    void setColladaVersion(int32_t version) { mColladaVersion = version; }
    SaxParserErrorHandler& getErrorAdapter() { return mErrorAdapter; }
    const SaxParserErrorHandler& getErrorAdapter() const { return mErrorAdapter; }

protected:
    DocumentLoader& mDocumentLoader;
    SaxParserErrorHandler& mErrorAdapter;
    ObjectKindFlags mObjectKinds;
    ObjectKindFlags& mLoadedKinds;
    int32_t mColladaVersion = 0;
    SidTreeNode* mCurrentSidNode;
    ExtraDataDispatcher mDispatcher;
};

// Runs post-processing over the document loader's tables; has no document.
class DocumentPostProcessor : public DocumentProcessor {
public:
    using DocumentProcessor::DocumentProcessor;
    FileLoader* getFileLoader() override { return nullptr; }
    const FileLoader* getFileLoader() const override { return nullptr; }
    void setCallbacks15(Collada15Callbacks*) override {}
    void setCallbacks14(Collada14Callbacks*) override {}
    const Orvane::URI& getFileUri() const override { return mEmptyUri; }

private:
    Orvane::URI mEmptyUri;
};

class RootParser;

// Reads one document of a load.
class FileLoader : public DocumentProcessor {
public:
    enum ParseState : int32_t { NOT_PARSED = 0, PARSING = 1, PARSED = 2 };

    FileLoader(DocumentLoader& documentLoader, const Orvane::URI& fileUri, SaxParserErrorHandler& errorAdapter,
               ObjectKindFlags objectKinds, ObjectKindFlags& loadedKinds);
    ~FileLoader() override;

    FileLoader* getFileLoader() override { return this; }
    const FileLoader* getFileLoader() const override { return this; }
    void setCallbacks15(Collada15Callbacks* callbacks) override;
    void setCallbacks14(Collada14Callbacks* callbacks) override;
    const Orvane::URI& getFileUri() const override { return mFileUri; }
    bool endTechnique() override;

    // Parses the document from its URI; false only when it cannot be opened.
    bool load();
    // Parses the document from memory; false only when libxml2 cannot take the buffer.
    bool loadFromBuffer(const char* buffer, std::size_t length);

    // Offers a technique with the element hash of the element that holds the extra.
    void offerTechnique(const char* profile, const Daskel::UniqueId& uniqueId, Daskel::Object* object);

    ParseState getParseState() const { return mParseState; }
    SaxParser* getSaxParser() const { return mSaxParser; }
    void setSaxParser(SaxParser* parser) { mSaxParser = parser; }
    Collada14SchemaParser* getParser14() const { return mParser14; }
    void setParser14(Collada14SchemaParser* parser) { mParser14 = parser; }
    Collada15SchemaParser* getParser15() const { return mParser15; }
    void setParser15(Collada15SchemaParser* parser) { mParser15 = parser; }
    // True while the running parser is at the root element's children: an element
    // beginning now is a child of COLLADA.
    bool isAtRootLevel() const;
    // The part loader that receives the parser now; owned (the root loader replaces it).
    void setPartLoader(IFilePartLoader* loader) { mSubLoader.reset(loader); }
    IFilePartLoader* getPartLoader() const { return mSubLoader.get(); }
    void setRootLoader(LoaderAdapter* rootLoader) { mAdapter.reset(rootLoader); }
    // The meter attribute of the document's asset unit as written, while that unit element
    // begins (the parser hands on only the number it read); null when it has none.
    const std::string* getAssetUnitMeter() const { return mAssetUnitMeter ? &*mAssetUnitMeter : nullptr; }
    void setAssetUnitMeter(std::optional<std::string> text) { mAssetUnitMeter = std::move(text); }
    // The double reading of the float list being read, while a loader asked for it.
    ExactNumbers& getExactNumbers() { return mExactNumbers; }

private:
    bool run(const char* buffer, std::size_t length, bool fromBuffer);

    Orvane::URI mFileUri;
    std::optional<std::string> mAssetUnitMeter;
    ExactNumbers mExactNumbers;
    ParseState mParseState = NOT_PARSED;
    Collada14SchemaParser* mParser14 = nullptr;
    Collada15SchemaParser* mParser15 = nullptr;
    SaxParser* mSaxParser = nullptr;
    RootParser* mRootParser = nullptr;
};

// First receiver of a document's events: waits for the root element, reads its
// namespace and hands the events to the schema parser of that COLLADA version.
class RootParser : public SaxEventHandler {
public:
    RootParser(SaxParserErrorHandler& errorAdapter, FileLoader& fileLoader, ObjectKindFlags objectKinds,
               ObjectKindFlags& loadedKinds);
    ~RootParser() override;

    bool parseFile();
    bool parseBuffer(const char* buffer, std::size_t length);

    bool elementBegin(const char* name, const char**& attributes) override;
    bool elementEnd(const char*) override { return true; }
    bool textData(const char*, uint64_t) override { return true; }

    bool createParser14(const char* name, const char**& attributes);
    // Fills `selection` with the scope maps the object kinds need; marks what is loaded.
    static void selectScopeMaps14(ObjectKindFlags objectKinds, ObjectKindFlags& loadedKinds,
                                  ElementHandlerMap& selection);
    bool createParser15(const char* name, const char**& attributes);
    static void selectScopeMaps15(ObjectKindFlags objectKinds, ObjectKindFlags& loadedKinds,
                                  ElementHandlerMap& selection);

private:
    bool run(LibxmlSaxAdapter& adapter, const char* buffer, std::size_t length, bool fromBuffer);
    // Raises the error that says why nothing of the document loads; the parse then stops.
    bool refuseDocument(const std::string& message);

    SaxParserErrorHandler& mErrorAdapter;
    FileLoader& mFileLoader;
    ObjectKindFlags mObjectKinds;
    ObjectKindFlags& mLoadedKinds;
    ElementHandlerMap mSelection14;
    ElementHandlerMap mSelection15;
    std::unique_ptr<Collada14SchemaParser> mParser14;
    std::unique_ptr<Collada15SchemaParser> mParser15;
    bool mRootSeen = false;
};

}  // namespace Morrask
