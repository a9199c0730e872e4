// A small web server on 127.0.0.1 for the download tests. /Update.exe
// answers "copy N" to the N-th request, marked fresh for a day, so a client
// that answers from a cache gets an old copy; /Held.exe answers "held copy"
// only once the test calls Release(); /Sized.exe and /Unsized.exe answer
// kLongAnswerSize bytes, the first with its length, the second without (it
// ends as the connection closes); /Dripping.exe announces
// kLongAnswerSize bytes and sends 1000 of them every 100 ms; /Stalling.exe
// announces kLongAnswerSize bytes, sends 1000 of them and then nothing until
// the test calls Release(); /EndlessRedirect.exe redirects to /Update.exe
// with a body that never ends, on a connection kept open (HTTP/1.1,
// chunked); any other path answers 404.
// Each connection is answered on a thread of its own, so one that is held
// or endless leaves the others answered. It keeps the head of every request
// it got.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace pulsator::win32::testing {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (listener_ == INVALID_SOCKET ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = CreateThread(nullptr, 0, &LocalHttpServer::Run, this, 0, nullptr);
  }
  ~LocalHttpServer() {
    stopping_ = true;  // ends the dripping and endless answers
    Release();
    closesocket(listener_);  // ends the waiting accept
    if (thread_) {
      WaitForSingleObject(thread_, 5000);
      CloseHandle(thread_);
    }
    std::vector<HANDLE> answering;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answering.swap(answering_);
    }
    for (HANDLE thread : answering) {
      WaitForSingleObject(thread, 5000);
      CloseHandle(thread);
    }
    CloseHandle(released_);
    WSACleanup();
  }
  static constexpr std::size_t kLongAnswerSize = 100000;

  bool Works() const { return thread_ != nullptr; }
  // Lets the held answers go.
  void Release() { SetEvent(released_); }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  struct Connection {
    LocalHttpServer* server;
    SOCKET client;
  };
  static DWORD WINAPI Run(LPVOID self_pointer) {
    auto* self = static_cast<LocalHttpServer*>(self_pointer);
    for (;;) {
      SOCKET client = accept(self->listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return 0;
      auto* connection = new Connection{self, client};
      HANDLE thread = CreateThread(nullptr, 0, &LocalHttpServer::Serve, connection, 0, nullptr);
      if (!thread) {
        closesocket(client);
        delete connection;
        continue;
      }
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->answering_.push_back(thread);
    }
  }
  static DWORD WINAPI Serve(LPVOID connection_pointer) {
    auto* connection = static_cast<Connection*>(connection_pointer);
    connection->server->Answer(connection->client);
    closesocket(connection->client);
    delete connection;
    return 0;
  }
  void Answer(SOCKET client) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      int got = recv(client, buffer, sizeof(buffer), 0);
      if (got <= 0) return;
      head.append(buffer, static_cast<size_t>(got));
    }
    size_t count;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
      count = requests_.size();
    }
    std::string answer;
    if (head.rfind("GET /Dripping.exe ", 0) == 0) {
      std::string start = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          std::to_string(kLongAnswerSize) + "\r\nConnection: close\r\n\r\n";
      std::string piece(1000, 'x');
      if (send(client, start.data(), static_cast<int>(start.size()), 0) <= 0) return;
      for (std::size_t sent = 0; sent < kLongAnswerSize && !stopping_; sent += piece.size()) {
        if (send(client, piece.data(), static_cast<int>(piece.size()), 0) <= 0) return;
        Sleep(100);
      }
      return;
    }
    if (head.rfind("GET /Stalling.exe ", 0) == 0) {
      std::string start = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          std::to_string(kLongAnswerSize) + "\r\nConnection: close\r\n\r\n" +
                          std::string(1000, 'x');
      if (send(client, start.data(), static_cast<int>(start.size()), 0) <= 0) return;
      WaitForSingleObject(released_, 60000);
      return;
    }
    if (head.rfind("GET /EndlessRedirect.exe ", 0) == 0) {
      std::string start = "HTTP/1.1 302 Found\r\nLocation: /Update.exe\r\nContent-Type: text/plain\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
      if (send(client, start.data(), static_cast<int>(start.size()), 0) <= 0) return;
      // As fast as the client takes it, until it goes away.
      std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
      while (!stopping_)
        if (send(client, chunk.data(), static_cast<int>(chunk.size()), 0) <= 0) return;
      return;
    }
    if (head.rfind("GET /Held.exe ", 0) == 0) {
      WaitForSingleObject(released_, 60000);
      std::string body = "held copy";
      answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    } else if (head.rfind("GET /Sized.exe ", 0) == 0 || head.rfind("GET /Unsized.exe ", 0) == 0) {
      std::string body(kLongAnswerSize, 'x');
      bool sized = head.rfind("GET /Sized.exe ", 0) == 0;
      answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" +
               (sized ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : std::string()) +
               "Connection: close\r\n\r\n" + body;
    } else if (head.rfind("GET /Update.exe ", 0) == 0) {
      std::string body = "copy " + std::to_string(count);
      answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
               "Cache-Control: public, max-age=86400\r\n"
               "Expires: Fri, 01 Jan 2038 00:00:00 GMT\r\n"
               "Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
               "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    } else {
      std::string body = "no such file";
      answer = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    send(client, answer.data(), static_cast<int>(answer.size()), 0);
    shutdown(client, SD_SEND);
  }

  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  HANDLE thread_ = nullptr;
  HANDLE released_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<HANDLE> answering_;  // the threads answering connections
};

}  // namespace pulsator::win32::testing
