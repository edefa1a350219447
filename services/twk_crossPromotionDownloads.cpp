/*
 * Keeps the accepted remote document and its images on disk, in one folder of the documents
 * directory. loadStored makes the folder and returns a document only after the size, depth, JSON
 * and content tests, emptying the folder otherwise. save writes a new document, makeCache fills
 * the folder named after its version, and keepOnly then removes what belongs to other versions.
 * The object holds nothing but its options, so the state shared by the methods is the folder
 * itself.
 */
#include "services/twk_crossPromotionDownloads.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"
#include "lib/twk_tableSerializer.h"
#include "services/twk_crossPromotionDescriptors.h"

namespace services {

namespace {

using nlohmann::json;
using Descriptors = twk_crossPromotionDescriptors;

// Log lines carry this name rather than the class's own, the same one the fetcher uses.
constexpr const char* kFile = "twk_crossPromotionController";
constexpr platform::Directory kDocuments = platform::Directory::Documents;

// The path is relative to the documents directory, so it has to be paired with kDocuments in each
// call.
std::string storedName() {
    return std::string(twk_crossPromotionDownloads::kFolder) + "/" +
           Descriptors::kRemoteDescriptorsFilename;
}
}  // namespace

long twk_crossPromotionDownloads::maxPixels(double contentUnits) {
    // Rounds up so that a fractional size does not lose a pixel: 100.3 units give 200.6 and then
    // 201. A side of 3000 units gives 6000, which is cut to kMaxPictureSide.
    return std::min(static_cast<long>(std::ceil(contentUnits * 2)),
                    ui::twk_imageCache::kMaxPictureSide);
}

twk_crossPromotionDownloads::twk_crossPromotionDownloads(twk_crossPromotionDownloadsOptions options)
    : options_(std::move(options)) {
    // The methods use `files` without testing it again. The pointer is not owned, so its target
    // has to outlive this object.
    if (!options_.files) {
        throw std::invalid_argument("twk_crossPromotionDownloads needs files");
    }
}

json twk_crossPromotionDownloads::loadStored() const {
    options_.files->createDirectory(kFolder, kDocuments);
    if (!options_.files->exists(storedName(), kDocuments)) {
        return json();
    }
    // The size first: a huge stored file is refused unread.
    std::error_code error;
    const auto size =
        std::filesystem::file_size(options_.files->pathFor(storedName(), kDocuments), error);
    // A failed size query counts as unreadable, and its return value is not used as a size.
    const auto text = error || size > options_.maxBytes
                          ? std::nullopt
                          : options_.files->readFile(storedName(), kDocuments);
    json stored = json();
    // The reason assumed until the parse below replaces it. It stays "unreadable" when the read
    // fails and also when the text nests too deeply. `error` is tested first because file_size
    // then returns the largest value, which would be reported as too large.
    std::string why = error || size <= options_.maxBytes
                          ? "unreadable"
                          : "larger than " + std::to_string(options_.maxBytes) + " bytes";
    // The size is tested again on what was read, since the file may have changed after the query.
    // Depth is measured on the text, before any tree is built from it.
    if (text && text->size() <= options_.maxBytes &&
        !twk_tableSerializer::nestedDeeperThan(*text, options_.maxDepth)) {
        // With exceptions turned off, bad JSON comes back as a discarded value, which has to be
        // tested before check() sees it.
        stored = json::parse(*text, nullptr, false);
        why = stored.is_discarded() ? "not JSON" : Descriptors::check(stored, options_.appId, true);
    }
    if (!why.empty()) {
        tarnwickLib::printError("Stored cross promotion descriptors refused (" + why +
                                    "); removing them for a fresh copy",
                                kFile, "new");
        clear();
        return json();
    }
    // check() accepts a document without a record for this app, so that case needs its own test;
    // makeCache would otherwise dereference null.
    if (!Descriptors::appOf(stored, options_.appId)) {
        tarnwickLib::printInfo(
            "Remote cross promotion descriptors are missing the data for this app! Deleting "
            "cached files for refresh next app run.",
            kFile, "new");
        clear();
        return json();
    }
    return stored;
}

bool twk_crossPromotionDownloads::save(const json& descriptors) const {
    const bool saved =
        twk_tableSerializer::saveTable({.targetTable = descriptors,
                                        .filename = storedName(),
                                        .baseDir = options_.files->path(kDocuments)});
    // The backup flag is set only on a file that was written. The result tells of the save alone,
    // not of the flag.
    if (saved) {
        options_.files->setExcludedFromBackup(options_.files->pathFor(storedName(), kDocuments),
                                              true);
    }
    return saved;
}

std::unique_ptr<ui::twk_imageCache> twk_crossPromotionDownloads::makeCache(
    const json& descriptors, std::function<void()> onItemCached) const {
    // The document must hold a record for this app, and one that passed check(): neither the
    // pointer nor the fields below are tested.
    const json& app = *Descriptors::appOf(descriptors, options_.appId);
    const std::string folder =
        std::string(kFolder) + "/" + Descriptors::versionFolderName(descriptors);
    options_.files->createDirectory(folder, kDocuments);
    ui::twk_imageCache::Options cacheOptions{
        .http = options_.http, .files = options_.files, .decoder = options_.decoder};
    // The callback stays unset when the caller gave none; a wrapper around an empty std::function
    // would throw when called.
    if (onItemCached) {
        cacheOptions.onItemCached = [onItemCached = std::move(onItemCached)](
                                        const ui::twk_imageCacheItem&) { onItemCached(); };
    }
    auto cache = std::make_unique<ui::twk_imageCache>(std::move(cacheOptions));
    // The pointers lead into `descriptors`, which is alive for the whole loop; the texts each item
    // needs are copied out of it.
    for (const json* record :
         {&Descriptors::interstitialImage(app, "portrait"),
          &Descriptors::interstitialImage(app, "landscape"), &app.at("peek").at("image")}) {
        const std::string& filename = record->at("filename").get_ref<const std::string&>();
        cache->addItem({.key = filename,
                        .localFilename = folder + "/" + filename,
                        .localBaseDir = kDocuments,
                        .remoteUrl = record->at("remoteUrl").get<std::string>(),
                        .maxWidth = maxPixels(record->at("width").get<double>()),
                        .maxHeight = maxPixels(record->at("height").get<double>())});
    }
    return cache;
}

void twk_crossPromotionDownloads::keepOnly(const json& descriptors) const {
    const std::string keep = Descriptors::versionFolderName(descriptors);
    for (const std::string& name : options_.files->list(kFolder, kDocuments)) {
        // With "7" as the name to keep, entries "6", "7", the stored document and "notes.txt" lose
        // "6" with its contents and "notes.txt".
        if (name == keep || name == Descriptors::kRemoteDescriptorsFilename) {
            continue;
        }
        // Appended piece by piece: GCC 12 reports a false -Warray-bounds for the rvalue string +
        // literal + string form once it is inlined here.
        std::string path(kFolder);
        path += '/';
        path += name;
        if (options_.files->isDirectory(options_.files->pathFor(path, kDocuments))) {
            options_.files->removeDirectoryTree(path, kDocuments, false);
        } else {
            options_.files->removeFile(path, kDocuments);
        }
    }
}

void twk_crossPromotionDownloads::clear() const {
    // The last argument keeps the folder itself, so a later save still has a place to write;
    // keepOnly passes false to remove a version's folder as well.
    options_.files->removeDirectoryTree(kFolder, kDocuments, true);
}

}  // namespace services
