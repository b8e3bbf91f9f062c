import { describe, expect, it, vi } from 'vitest'
import { HubConnectionState } from '@microsoft/signalr'
import { createChatHub, HUB_EVENTS, HUB_RECONNECTED, hubUrl } from '../../../views/inbox/chatHub.js'

// A stand-in for a SignalR HubConnection: records subscriptions and invocations and lets the test
// raise server events.
function fakeConnection({ startError, invokeError } = {}) {
  const subscriptions = new Map()
  const conn = {
    state: HubConnectionState.Disconnected,
    invoked: [],
    reconnected: [],
    on: (event, fn) => subscriptions.set(event, fn),
    onreconnected: (fn) => conn.reconnected.push(fn),
    start: vi.fn(async () => {
      if (startError) throw startError
      conn.state = HubConnectionState.Connected
    }),
    stop: vi.fn(async () => {
      conn.state = HubConnectionState.Disconnected
    }),
    invoke: vi.fn(async (...args) => {
      if (invokeError) throw invokeError
      conn.invoked.push(args)
    }),
    raise: (event, ...args) => subscriptions.get(event)?.(...args),
    subscribed: () => [...subscriptions.keys()],
  }
  return conn
}

function hubWith(...connections) {
  const built = []
  const hub = createChatHub((token) => {
    const conn = connections[built.length]
    built.push({ token, conn })
    return conn
  })
  return { hub, built }
}

describe('chatHub', () => {
  it('percent-encodes the token into the hub address', () => {
    expect(hubUrl('a+b/c=')).toBe('/hubs/chat?access_token=a%2Bb%2Fc%3D')
  })

  it('subscribes to the eight events on each connection and keeps handlers across connects', async () => {
    const first = fakeConnection()
    const second = fakeConnection()
    const { hub, built } = hubWith(first, second)
    const seen = []
    hub.on('Draft', (payload) => seen.push(payload))

    await hub.connect('t1')
    expect(first.subscribed()).toEqual(HUB_EVENTS)
    expect(hub.isConnected).toBe(true)
    first.raise('Draft', { body: 'a' })

    await hub.connect('t2')
    expect(first.stop).toHaveBeenCalledOnce()
    expect(built.map((b) => b.token)).toEqual(['t1', 't2'])
    second.raise('Draft', { body: 'b' }, 'ignored')
    expect(seen).toEqual([{ body: 'a' }, { body: 'b' }])

    await hub.stop()
    expect(hub.isConnected).toBe(false)
  })

  it('forwards all arguments, accepts Joined without handlers and reports reconnects', async () => {
    const conn = fakeConnection()
    const { hub } = hubWith(conn)
    const calls = []
    hub.on('MessageReceived', (...args) => calls.push(['msg', ...args]))
    hub.on(HUB_RECONNECTED, () => calls.push(['reconnected']))
    await hub.connect('t')
    conn.raise('Joined', { anything: 1 })
    conn.raise('MessageReceived', { id: 'm1' }, 2)
    conn.reconnected.forEach((fn) => fn('new-id'))
    expect(calls).toEqual([['msg', { id: 'm1' }, 2], ['reconnected']])
  })

  it('isolates a throwing handler and runs the rest in order', () => {
    const { hub } = hubWith()
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const order = []
    hub.on('Draft', () => order.push(1))
    hub.on('Draft', () => {
      throw new Error('boom')
    })
    hub.on('Draft', () => order.push(3))
    hub.emit('Draft', {})
    expect(order).toEqual([1, 3])
    expect(error).toHaveBeenCalledWith('[hub handler]', 'Draft', expect.any(Error))
  })

  it('adds a handler at most once and removes it with the returned remover', () => {
    const { hub } = hubWith()
    const handler = vi.fn()
    const remove = hub.on('Typing', handler)
    hub.on('Typing', handler)
    hub.emit('Typing', 1)
    remove()
    hub.emit('Typing', 2)
    hub.emit('NobodyListens')
    expect(handler.mock.calls).toEqual([[1]])
  })

  it('sends nothing and warns about nothing without a connection', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const conn = fakeConnection()
    const { hub } = hubWith(conn)
    await hub.send('SendMessage', 'c1', 'hi')
    await hub.connect('t')
    await hub.stop()
    await hub.send('SendMessage', 'c1', 'hi')
    expect(conn.invoke).not.toHaveBeenCalled()
    expect(warn).not.toHaveBeenCalled()
  })

  it('invokes with the arguments in order and turns failures into warnings', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const ok = fakeConnection()
    const failing = fakeConnection({ invokeError: new Error('not connected') })
    const { hub } = hubWith(ok, failing)
    await hub.connect('t')
    await hub.send('Typing', 'c1', true)
    expect(ok.invoked).toEqual([['Typing', 'c1', true]])
    await hub.connect('t')
    await expect(hub.send('SendMessage', 'c1', 'x')).resolves.toBeUndefined()
    expect(warn).toHaveBeenCalledWith('[hub send]', 'SendMessage', expect.any(Error))
  })

  it('propagates a failed start and keeps the failed connection', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const failed = fakeConnection({ startError: new Error('negotiate 401') })
    const { hub } = hubWith(failed)
    await expect(hub.connect('bad')).rejects.toThrow('negotiate 401')
    expect(hub.isConnected).toBe(false)
    await hub.send('SendMessage', 'c1', 'x')
    expect(failed.invoke).toHaveBeenCalledOnce()
  })

  it('forgets a connection that fails to stop', async () => {
    const conn = fakeConnection()
    conn.stop.mockRejectedValueOnce(new Error('stuck'))
    const { hub } = hubWith(conn)
    await hub.connect('t')
    await expect(hub.stop()).resolves.toBeUndefined()
    await hub.send('Typing', 'c1', false)
    expect(conn.invoke).not.toHaveBeenCalled()
  })
})
