import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, apiRequest, ApiError, setTokenProvider, setUnauthorizedHandler } from '../../../api.js'

function answer(status, body, contentType, statusText = '') {
  const headers = contentType ? { 'content-type': contentType } : {}
  return new Response(status === 204 ? null : body, { status, statusText, headers })
}
const json = (status, value, statusText) => answer(status, JSON.stringify(value), 'application/json', statusText)

let fetchMock
function lastRequest() {
  const [url, init] = fetchMock.mock.calls.at(-1)
  return { url: new URL(url), method: init.method, headers: init.headers, body: init.body }
}

beforeEach(() => {
  fetchMock = vi.fn(async () => json(200, { ok: true }))
  vi.stubGlobal('fetch', fetchMock)
  setTokenProvider(() => 'tok-1')
  setUnauthorizedHandler(() => {})
})
afterEach(() => vi.unstubAllGlobals())

describe('request address and query', () => {
  it('resolves the path against the page origin', async () => {
    await api.macros.list()
    expect(lastRequest().url.href).toBe(`${window.location.origin}/api/agent/macros`)
  })

  it.each([
    ['no cursor', [undefined, 50], 'limit=50'],
    ['empty cursor', ['', 50], 'limit=50'],
    ['null cursor, default limit', [null], 'limit=30'],
    ['cursor', ['2024-05-01T10:00:00Z', 30], 'before=2024-05-01T10%3A00%3A00Z&limit=30'],
  ])('conversations.list with %s', async (_, args, search) => {
    await api.conversations.list(...args)
    expect(lastRequest().url.search).toBe(`?${search}`)
  })

  it('encodes as a form, sends 0 and false, skips null, absent and empty values', async () => {
    await apiRequest('/api/x', { query: { q: 'a b&c', zero: 0, no: false, none: null, gone: undefined, empty: '' } })
    expect(lastRequest().url.search).toBe('?q=a+b%26c&zero=0&no=false')
  })

  it.each(['a/b', 'a?b', 'a#b', '../x', 'a b'])('keeps the site id %j inside one path segment', async (id) => {
    await api.sites.get(id)
    const { url } = lastRequest()
    expect(url.pathname).toBe(`/api/agent/sites/${encodeURIComponent(id)}`)
    expect(url.search).toBe('')
    expect(url.hash).toBe('')
  })
})

describe('catalogue', () => {
  it.each([
    [() => api.conversations.get('c1'), 'GET', '/api/agent/conversations/c1', undefined],
    [() => api.conversations.claim('c1'), 'POST', '/api/agent/conversations/c1/claim', undefined],
    [() => api.visitor.detail('v1'), 'GET', '/api/agent/visitors/v1', undefined],
    [() => api.visitor.addNote('v1', 'hi'), 'POST', '/api/agent/visitors/v1/notes', { body: 'hi' }],
    [() => api.macros.create({ title: 't' }), 'POST', '/api/agent/macros', { title: 't' }],
    [() => api.macros.update('m1', { title: 't' }), 'PUT', '/api/agent/macros/m1', { title: 't' }],
    [() => api.macros.remove('m1'), 'DELETE', '/api/agent/macros/m1', undefined],
    [() => api.sites.upsert('s1', { name: 'n' }), 'PUT', '/api/agent/sites/s1', { name: 'n' }],
    [() => api.agents.create({ email: 'e' }), 'POST', '/api/agent/agents', { email: 'e' }],
    [() => api.agents.update('a1', { email: 'e' }), 'PUT', '/api/agent/agents/a1', { email: 'e' }],
    [() => api.blacklist.add({ kind: 'Ip' }), 'POST', '/api/agent/blacklist', { kind: 'Ip' }],
    [() => api.blacklist.remove('b1'), 'DELETE', '/api/agent/blacklist/b1', undefined],
    [() => api.workspace.get(), 'GET', '/api/workspace', undefined],
    [() => api.workspace.update({ name: 'w' }), 'PUT', '/api/workspace', { name: 'w' }],
    [() => api.hours.get(), 'GET', '/api/agent/settings/hours', undefined],
    [() => api.hours.update({ enabled: true }), 'PUT', '/api/agent/settings/hours', { enabled: true }],
  ])('%#: %s', async (call, method, path, body) => {
    await call()
    const request = lastRequest()
    expect([request.method, request.url.pathname]).toEqual([method, path])
    expect(request.body === undefined ? undefined : JSON.parse(request.body)).toEqual(body)
    expect(request.headers.authorization).toBe('Bearer tok-1')
  })

  it('signs in and up anonymously with the fields given', async () => {
    await api.auth.login('a@b.c', 'pw')
    expect(lastRequest().headers.authorization).toBeUndefined()
    expect(JSON.parse(lastRequest().body)).toEqual({ email: 'a@b.c', password: 'pw' })
    await api.auth.signup('a@b.c', 'pw', 'Kim', 'WS')
    expect(lastRequest().url.pathname).toBe('/api/auth/signup')
    expect(JSON.parse(lastRequest().body)).toEqual({ email: 'a@b.c', password: 'pw', name: 'Kim', workspaceName: 'WS' })
  })
})

describe('headers and body', () => {
  it('sends a null body as JSON null with the JSON content type', async () => {
    await apiRequest('/api/x', { method: 'PUT', body: null })
    expect(lastRequest().body).toBe('null')
    expect(lastRequest().headers).toEqual({ 'content-type': 'application/json', authorization: 'Bearer tok-1' })
  })

  it('sends neither body nor content type without a body', async () => {
    await apiRequest('/api/x')
    expect(lastRequest().body).toBeUndefined()
    expect(lastRequest().headers).toEqual({ authorization: 'Bearer tok-1' })
  })

  it.each([null, '', undefined])('sends no authorization when the provider yields %j', async (token) => {
    setTokenProvider(() => token)
    await apiRequest('/api/x')
    expect(lastRequest().headers).toEqual({})
  })

  it('asks the provider for the token at each request', async () => {
    let token = 'first'
    setTokenProvider(() => token)
    await apiRequest('/api/x')
    token = 'second'
    await apiRequest('/api/x')
    expect(fetchMock.mock.calls.map(([, init]) => init.headers.authorization)).toEqual(['Bearer first', 'Bearer second'])
  })
})

describe('answers', () => {
  it('runs the unauthorized handler once on 401, then fails with a bare 401', async () => {
    const handler = vi.fn()
    setUnauthorizedHandler(handler)
    fetchMock.mockResolvedValueOnce(json(401, { error: 'token revoked' }))
    const error = await api.macros.list().catch((e) => e)
    expect(handler).toHaveBeenCalledTimes(1)
    expect(error).toBeInstanceOf(ApiError)
    expect(error).toBeInstanceOf(Error)
    expect([error.status, error.message, error.body]).toEqual([401, 'unauthorized', null])
  })

  it('fails an anonymous 401 without running the handler', async () => {
    const handler = vi.fn()
    setUnauthorizedHandler(handler)
    fetchMock.mockResolvedValueOnce(json(401, { error: 'bad credentials' }))
    const error = await api.auth.login('a@b.c', 'x').catch((e) => e)
    expect(handler).not.toHaveBeenCalled()
    expect([error.status, error.message, error.body]).toEqual([401, 'unauthorized', null])
  })

  it.each([
    ['409 with error text', json(409, { error: 'email taken' }, 'Conflict'), 409, 'email taken', { error: 'email taken' }],
    ['400 with empty error text', json(400, { error: '' }, 'Bad Request'), 400, 'Bad Request', { error: '' }],
    ['500 with HTML', answer(500, '<h1>oops</h1>', 'text/html', 'Internal Server Error'), 500, 'Internal Server Error', null],
    ['404 without body', answer(404, '', null, 'Not Found'), 404, 'Not Found', null],
  ])('fails a %s', async (_, response, status, message, body) => {
    fetchMock.mockResolvedValueOnce(response)
    const error = await apiRequest('/api/x').catch((e) => e)
    expect(error).toBeInstanceOf(ApiError)
    expect([error.status, error.message, error.body]).toEqual([status, message, body])
  })

  it.each([
    ['204', answer(204, null, null), null],
    ['JSON with charset', answer(200, '{"a":1}', 'application/json; charset=utf-8'), { a: 1 }],
    ['text body', answer(200, 'hello', 'text/plain'), null],
    ['no content type', answer(200, '{"a":1}', null), null],
  ])('yields for a %s answer', async (_, response, expected) => {
    fetchMock.mockResolvedValueOnce(response)
    expect(await apiRequest('/api/x')).toEqual(expected)
  })

  it('yields the response itself in raw mode', async () => {
    const response = json(200, { a: 1 })
    fetchMock.mockResolvedValueOnce(response)
    expect(await apiRequest('/api/x', { raw: true })).toBe(response)
  })

  it('passes network errors and bad JSON through unwrapped', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'))
    await expect(apiRequest('/api/x')).rejects.toThrow(TypeError)
    fetchMock.mockResolvedValueOnce(answer(200, '{oops', 'application/json'))
    await expect(apiRequest('/api/x')).rejects.toThrow(SyntaxError)
  })
})
