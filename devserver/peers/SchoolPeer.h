#pragma once

#include "peers/PeerServer.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

// The stand-in school service: five upload pages under
// "/action_pages/lecture/" that take multipart bodies (file parts named
// "file", one EUC-KR text part per field) and answer in the legacy envelope.
// The lecture upload makes a new item and answers its school key; the other
// pages add a file to an item. Items and their files are kept in the data
// folder across restarts.
class SchoolPeer : public PeerServer {
public:
    explicit SchoolPeer(PeerOptions options);
    ~SchoolPeer() override;

    struct Item {
        int school_key = 0;
        std::map<std::string, std::string> fields; // the lecture upload's, UTF-8
        std::vector<std::string> files;            // file names stored for the item, in arrival order
    };
    // In key order.
    std::vector<Item> Items() const;
    // Where the item's file of that name is stored; "" when there is none.
    std::string StoredFilePath(int schoolKey, const std::string& fileName) const;

    struct Request {
        std::string page;                                        // "logic_hwp_file_upload.jsp"
        std::vector<std::pair<std::string, std::string>> fields; // decoded, in order
        std::vector<std::string> fieldContentTypes;
        std::vector<std::string> fileNames;
    };
    // Every multipart request received while recording (RecordRequests),
    // whether it was taken or refused, in order.
    std::vector<Request> Requests() const;

    // The address of the pages below url().
    static constexpr char kPageFolder[] = "/action_pages/lecture/";
    // A page for people listing the items and where their files lie.
    static constexpr char kListingPath[] = "/standin/items";

protected:
    std::vector<std::string> Migrations() const override;
    void RegisterRoutes(httplib::Server& server) override;
    void DropRecords() override;

private:
    struct Part;
    void Serve(const std::string& page, const httplib::Request& req, const std::vector<Part>& parts,
               httplib::Response& res);

    std::vector<Request> m_requests;
};

} // namespace devserver
