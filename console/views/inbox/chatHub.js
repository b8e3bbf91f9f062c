import { HubConnectionBuilder, HubConnectionState, LogLevel } from '@microsoft/signalr'

// Server events forwarded to the handler registry, in subscription order.
export const HUB_EVENTS = [
  'Joined',
  'MessageReceived',
  'ConversationUpdated',
  'ConversationClosed',
  'VisitorUpdated',
  'Draft',
  'Typing',
  'SendRejected',
]

// Emitted by the client itself after an automatic reconnect succeeded. Lower case, so it can never
// collide with a hub event name.
export const HUB_RECONNECTED = 'reconnected'

export function hubUrl(token) {
  return '/hubs/chat?access_token=' + encodeURIComponent(token)
}

function buildHubConnection(token) {
  return new HubConnectionBuilder()
    .withUrl(hubUrl(token))
    .withAutomaticReconnect()
    .configureLogging(LogLevel.Warning)
    .build()
}

// The page's one realtime connection. `buildConnection` is replaceable for tests.
export function createChatHub(buildConnection = buildHubConnection) {
  let conn = null
  const handlers = new Map()

  function emit(event, ...args) {
    const set = handlers.get(event)
    if (!set) return
    for (const handler of [...set]) {
      try {
        handler(...args)
      } catch (err) {
        console.error('[hub handler]', event, err)
      }
    }
  }

  function on(event, handler) {
    let set = handlers.get(event)
    if (!set) handlers.set(event, (set = new Set()))
    set.add(handler)
    return () => set.delete(handler)
  }

  async function stop() {
    if (!conn) return
    const old = conn
    try {
      await old.stop()
    } catch {
      // A connection that fails to stop is forgotten all the same.
    }
    if (conn === old) conn = null
  }

  async function connect(token) {
    await stop()
    const next = buildConnection(token)
    conn = next
    for (const event of HUB_EVENTS) next.on(event, (...args) => emit(event, ...args))
    next.onreconnected(() => emit(HUB_RECONNECTED))
    await next.start()
  }

  async function send(method, ...args) {
    if (!conn) return
    try {
      await conn.invoke(method, ...args)
    } catch (err) {
      console.warn('[hub send]', method, err)
    }
  }

  return {
    connect,
    stop,
    on,
    emit,
    send,
    get isConnected() {
      return conn !== null && conn.state === HubConnectionState.Connected
    },
  }
}

export const chatHub = createChatHub()
