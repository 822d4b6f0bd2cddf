#pragma once

#include "peers/PeerServer.h"

#include <map>
#include <string>
#include <vector>

namespace devserver {

// The stand-in Pelcra question bank: one servlet that takes form posts and
// answers in the JSON envelope. "getLectureCategList" and "getPatCategList"
// walk two fixed trees (categories four levels deep; grades, big units,
// middle units and their patterns); "insertLecture" registers a lecture and
// hands out the Pelcra key of its passage. Lectures and passage keys are kept
// in the data folder across restarts.
class PelcraPeer : public PeerServer {
public:
    explicit PelcraPeer(PeerOptions options);
    ~PelcraPeer() override;

    struct Lecture {
        int lecture_key = 0;
        std::string lecture_info; // the JSON text as received
        int examtext_key = 0;     // the Pelcra passage key handed out, 0 for none
    };
    // In key order.
    std::vector<Lecture> Lectures() const;
    // The form fields of every request received while recording
    // (RecordRequests), in order.
    std::vector<std::map<std::string, std::string>> Requests() const;

    static constexpr char kServletPath[] = "/servlet/controller.admin.system.lecture.LectureManageServlet";
    // A page for people listing the registered lectures.
    static constexpr char kListingPath[] = "/standin/lectures";

protected:
    std::vector<std::string> Migrations() const override;
    void RegisterRoutes(httplib::Server& server) override;
    void DropRecords() override;

private:
    void Serve(const httplib::Request& req, const std::string& body, httplib::Response& res);

    std::vector<std::map<std::string, std::string>> m_requests;
};

} // namespace devserver
