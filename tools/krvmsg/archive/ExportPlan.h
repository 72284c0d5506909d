// What an export does, decided before it changes anything: the message files of the history
// folder with their categories, the folder of each, which messages are read and which written
// again, and whether the pages and the manifest would come out as they are.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ArchivedMessage.h"

namespace krvmsg::archive {

// A message whose folder the earlier export did not leave in place for it.
struct MessageJob {
    std::size_t message;  // its index in the plan's messages
    // False when a complete folder of its own name stands in place already, left by an
    // interrupted export for this very version of the file: it is read for its title only.
    bool write;
};

// A message's newer and older neighbour in its category's newest-first order, null for none.
struct Neighbours {
    const ArchivedMessage* newer = nullptr;
    const ArchivedMessage* older = nullptr;
};

struct ExportPlan {
    // Category after category, each in the order of the folder search, as the window lists them;
    // the messages that no job names are kept with their folder, title and error.
    std::vector<ArchivedMessage> messages;
    std::vector<MessageJob> jobs;
    // Every message kept, none gone, nothing else in the messages folder and every page there:
    // the pages and the manifest, made from the same messages, would come out as they are.
    bool pagesInPlace = false;
    // For each message, its neighbours in its category, whose links its page holds; each page's
    // line of links is made as the page is written, so that no more than a few are held at once.
    std::vector<Neighbours> neighbours;
};

// The category numbers of the window's category table, in its order.
std::vector<int> CategoryNumbers();

// historyDir is the history folder with its trailing separator, as the store spells paths.
ExportPlan PlanExport(const std::string& historyDir, const ArchiveFolder& archive);

// Gives each found message its folder; names holds the name that MessageFolderName gives each,
// earlier what the manifest records. A message keeps its recorded folder when its stamp is the
// same, the folder is exactly its name or its name with a collision suffix ("-2", "-3", ...) and
// isComplete says it is whole. The kept folders are given first, so that a new message whose
// name meets a kept one (a hash collision) never takes it over; each other message gets the
// first of its name, then its name with a suffix, that no message has. Returns the jobs of the
// messages not kept, in the order found.
std::vector<MessageJob> AssignFolders(std::span<ArchivedMessage> found,
                                      std::span<const std::string> names,
                                      std::span<ArchivedMessage> earlier,
                                      const std::function<bool(const std::string&)>& isComplete);

}  // namespace krvmsg::archive
