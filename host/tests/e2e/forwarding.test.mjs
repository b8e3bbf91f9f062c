// Requests of the page under /api/ and to /hubs/chat reach the chat server unchanged and come back
// unchanged and streamed. A small echo server stands in for the chat server here.
import assert from 'node:assert/strict'
import http from 'node:http'
import { after, before, describe, test } from 'node:test'
import { isolatedEnv } from './support/environment.mjs'
import { hostBin, startTrayWatcher } from './support/processes.mjs'
import { startDriver, startSession } from './support/webdriver.mjs'

function startEchoServer() {
  const server = http.createServer((request, response) => {
    if (request.url.startsWith('/hubs/chat?')) {
      // Server-Sent Events: three events 400 ms apart; each must reach the page when it is sent.
      response.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' })
      let sent = 0
      const timer = setInterval(() => {
        response.write(`data: ${JSON.stringify({ n: ++sent, at: Date.now() })}\n\n`)
        if (sent === 3) clearInterval(timer)
      }, 400)
      request.on('close', () => clearInterval(timer))
      return
    }
    const chunks = []
    request.on('data', (chunk) => chunks.push(chunk))
    request.on('end', () => {
      const body = JSON.stringify({
        method: request.method,
        url: request.url,
        headers: request.headers,
        body: Buffer.concat(chunks).toString('utf8'),
      })
      response.writeHead(request.url.startsWith('/api/missing') ? 404 : 201, 'Made Here', {
        'content-type': 'application/json; charset=utf-8',
        'x-telvy-test': 'kept',
      })
      response.end(body)
    })
  })
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)))
}

describe('forwarding to the chat server', () => {
  let env, echo, watcher, driver, session

  before(async () => {
    echo = await startEchoServer()
    env = isolatedEnv({ TELVY_SERVER_URL: `http://127.0.0.1:${echo.address().port}` })
    watcher = await startTrayWatcher(env)
    driver = await startDriver(env)
    session = await startSession(driver, hostBin)
    await session.waitFor('#login-email')
  })

  after(async () => {
    await session?.close()
    await driver?.stop()
    await watcher?.stop()
    echo?.closeAllConnections()
    echo?.close()
  })

  test('method, headers, query and body go out; status, headers and body come back', async () => {
    const answer = await session.executeAsync(`
      const done = arguments[arguments.length - 1]
      fetch('/api/conversations/42/notes?limit=5&q=%ED%95%9C', {
        method: 'PATCH',
        headers: { 'content-type': 'application/json', authorization: 'Bearer token-1', 'x-custom': 'a b' },
        body: JSON.stringify({ text: '메모' }),
      }).then(async (response) => done({
        status: response.status, statusText: response.statusText,
        type: response.headers.get('content-type'), kept: response.headers.get('x-telvy-test'),
        echo: await response.json() }), (error) => done({ error: String(error) }))`)
    assert.equal(answer.status, 201, JSON.stringify(answer))
    assert.equal(answer.statusText, 'Made Here')
    assert.equal(answer.type, 'application/json; charset=utf-8')
    assert.equal(answer.kept, 'kept')
    assert.equal(answer.echo.method, 'PATCH')
    assert.equal(answer.echo.url, '/api/conversations/42/notes?limit=5&q=%ED%95%9C')
    assert.equal(answer.echo.headers.authorization, 'Bearer token-1')
    assert.equal(answer.echo.headers['x-custom'], 'a b')
    assert.equal(answer.echo.headers['content-type'], 'application/json')
    assert.equal(answer.echo.body, '{"text":"메모"}')

    const missing = await session.executeAsync(`
      const done = arguments[arguments.length - 1]
      fetch('/api/missing').then((response) => done(response.status))`)
    assert.equal(missing, 404)
  })

  test('Server-Sent Events flow to the page as they are sent', async () => {
    const events = await session.executeAsync(`
      const done = arguments[arguments.length - 1]
      const received = []
      const source = new EventSource('/hubs/chat?id=abc&access_token=t')
      source.onmessage = (event) => {
        received.push({ ...JSON.parse(event.data), arrived: Date.now() })
        if (received.length === 3) { source.close(); done(received) }
      }
      source.onerror = () => { source.close(); done({ error: 'EventSource failed', received }) }`)
    assert.ok(Array.isArray(events), JSON.stringify(events))
    assert.deepEqual(events.map((event) => event.n), [1, 2, 3])
    // Each event arrives soon after it was written, not when the stream ends.
    for (const event of events) assert.ok(event.arrived - event.at < 300, `event ${event.n} was held back`)
  })
})
