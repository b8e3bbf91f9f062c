// Hub connections of the real @microsoft/signalr client, with a recorder of the events they get.
import * as signalR from '@microsoft/signalr';

export const transports = {
  WebSockets: signalR.HttpTransportType.WebSockets,
  ServerSentEvents: signalR.HttpTransportType.ServerSentEvents,
  LongPolling: signalR.HttpTransportType.LongPolling,
};

const events = [
  'Joined', 'MessageReceived', 'ConversationUpdated', 'ConversationClosed',
  'VisitorUpdated', 'Draft', 'Typing', 'SendRejected',
];

// By default as the console connects, the token in the query; `tokenFactory` hands it to the client
// instead, which sends it as a bearer header. `reconnect` uses the client's default schedule unless
// delays are given.
export function buildConnection(base, token, transport, { reconnect = false, tokenFactory = false } = {}) {
  const url = tokenFactory ? `${base}/hubs/chat` : `${base}/hubs/chat?access_token=${encodeURIComponent(token)}`;
  const options = { transport: transports[transport] };
  if (tokenFactory) options.accessTokenFactory = () => token;
  let builder = new signalR.HubConnectionBuilder()
    .withUrl(url, options)
    .configureLogging(signalR.LogLevel.None);
  if (reconnect) builder = builder.withAutomaticReconnect(Array.isArray(reconnect) ? reconnect : undefined);
  const connection = builder.build();
  return { connection, received: record(connection) };
}

export async function connect(base, token, transport, options) {
  const hub = buildConnection(base, token, transport, options);
  await hub.connection.start();
  return hub;
}

// Records every event; `next(name, match)` waits for one that matches (earlier ones count too).
function record(connection) {
  const seen = [];
  const waiters = new Set();
  for (const name of events) {
    connection.on(name, (...args) => {
      const event = { name, arg: args[0] };
      seen.push(event);
      for (const waiter of waiters) waiter(event);
    });
  }
  return {
    all: seen,
    next(name, match = () => true, timeout = 5000) {
      const found = seen.find((e) => e.name === name && match(e.arg));
      if (found) return Promise.resolve(found.arg);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          waiters.delete(waiter);
          reject(new Error(`no ${name} within ${timeout} ms; got ${JSON.stringify(seen)}`));
        }, timeout);
        const waiter = (event) => {
          if (event.name === name && match(event.arg)) {
            clearTimeout(timer);
            waiters.delete(waiter);
            resolve(event.arg);
          }
        };
        waiters.add(waiter);
      });
    },
  };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
