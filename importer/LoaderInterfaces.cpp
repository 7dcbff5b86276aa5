#include "importer/LoaderInterfaces.h"

namespace Tavrin {

namespace {

ImportLoaderFactory& installedFactory()
{
    static ImportLoaderFactory factory;
    return factory;
}

}  // namespace

void setImportLoaderFactory(ImportLoaderFactory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<ImportLoader> makeImportLoader(Morrask::IErrorHandler* errorHandler)
{
    if (installedFactory())
        return installedFactory()(errorHandler);
    // No document loader is built into the module yet.
    return nullptr;
}

}  // namespace Tavrin
