#!/usr/bin/python3
"""SMTP test peer on loopback, built on Debian's aiosmtpd.

  smtp_peer.py make-certs DIR
      writes a throw-away CA (ca.pem) and two server certificates signed by it:
      server.pem/.key for localhost and 127.0.0.1, other.pem/.key for
      mail.other.invalid.
  smtp_peer.py serve --mode plain|tls|starttls --port N --out DIR
                     --user U --password P [--cert C --key K]
      requires AUTH (PLAIN or LOGIN). Prints READY once listening and stops
      when stdin closes. Every AUTH attempt is appended to DIR/auth.jsonl
      (mechanism, login, success; never the password); every accepted mail is
      parsed with Python's email package and written to DIR/msg-<n>.json.
      A recipient of the domain refused.test is refused with 550 (an
      address nobody has, as a mistyped one of a list); one of closing.test
      is answered 421 (a server shutting down); a mail to a recipient of
      spamtrap.test is taken at RCPT and refused after its data with 554.
      One of forward.test is taken with 251 (will forward), one of
      verify.test with 252 (cannot verify, will try); one of greylist.test
      is turned away for now with 451, one of busy.test with 450; one of
      few.test is answered 452 (too many recipients) once the transaction
      holds two recipients. One of later.test is greylisted: turned away
      with 451 the first time a sender names it, taken when it comes again.
"""
import argparse
import asyncio
import base64
import datetime
import email
import email.policy
import ipaddress
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def make_certs(folder):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

    now = datetime.datetime.utcnow()

    def name(cn):
        return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])

    def write_key(path, key):
        with open(path, 'wb') as f:
            f.write(key.private_bytes(serialization.Encoding.PEM,
                                      serialization.PrivateFormat.PKCS8,
                                      serialization.NoEncryption()))

    def write_cert(path, cert):
        with open(path, 'wb') as f:
            f.write(cert.public_bytes(serialization.Encoding.PEM))

    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca = (x509.CertificateBuilder()
          .subject_name(name('KV SMTP Test CA'))
          .issuer_name(name('KV SMTP Test CA'))
          .public_key(ca_key.public_key())
          .serial_number(x509.random_serial_number())
          .not_valid_before(now - datetime.timedelta(days=1))
          .not_valid_after(now + datetime.timedelta(days=30))
          .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
          .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False,
                                       key_encipherment=False, data_encipherment=False,
                                       key_agreement=False, key_cert_sign=True, crl_sign=True,
                                       encipher_only=False, decipher_only=False), critical=True)
          .add_extension(x509.SubjectKeyIdentifier.from_public_key(ca_key.public_key()),
                         critical=False)
          .sign(ca_key, hashes.SHA256()))
    write_cert(os.path.join(folder, 'ca.pem'), ca)

    def leaf(stem, cn, sans):
        key = ec.generate_private_key(ec.SECP256R1())
        cert = (x509.CertificateBuilder()
                .subject_name(name(cn))
                .issuer_name(ca.subject)
                .public_key(key.public_key())
                .serial_number(x509.random_serial_number())
                .not_valid_before(now - datetime.timedelta(days=1))
                .not_valid_after(now + datetime.timedelta(days=30))
                .add_extension(x509.SubjectAlternativeName(sans), critical=False)
                .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
                .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]),
                               critical=False)
                .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(
                    ca_key.public_key()), critical=False)
                .sign(ca_key, hashes.SHA256()))
        write_cert(os.path.join(folder, stem + '.pem'), cert)
        write_key(os.path.join(folder, stem + '.key'), key)

    leaf('server', 'localhost', [x509.DNSName('localhost'),
                                 x509.IPAddress(ipaddress.ip_address('127.0.0.1'))])
    leaf('other', 'mail.other.invalid', [x509.DNSName('mail.other.invalid')])


def all_defects(msg):
    found = [type(d).__name__ for d in msg.defects]
    for key, value in msg.items():
        found += ['%s:%s' % (key, type(d).__name__) for d in getattr(value, 'defects', ())]
    return found


def describe(envelope, session, tls):
    raw = envelope.content
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    defects = all_defects(msg)
    parts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        defects += all_defects(part)
        payload = part.get_payload(decode=True) or b''
        parts.append({
            'content_type': part.get_content_type(),
            'filename': part.get_filename(),
            'payload_b64': base64.b64encode(payload).decode('ascii'),
        })
    sender = msg['From'].addresses if msg['From'] else ()
    return {
        'mail_from': envelope.mail_from,
        'rcpt_tos': envelope.rcpt_tos,
        'tls': tls,
        'auth_mechanism': getattr(session, 'kv_mechanism', None),
        'ehlo': session.host_name,
        'header_names': list(msg.keys()),
        'from_display': sender[0].display_name if sender else None,
        'from_addr': sender[0].addr_spec if sender else None,
        'to': [a.addr_spec for a in msg['To'].addresses] if msg['To'] else [],
        'subject': str(msg['Subject']),
        'content_type': msg.get_content_type(),
        'defects': defects,
        'parts': parts,
        'raw_b64': base64.b64encode(raw).decode('ascii'),
    }


class Recorder:
    def __init__(self, out, user, password):
        self.out = out
        self.user = user.encode()
        self.password = password.encode()
        self.count = 0
        self.greylisted = set()  # (sender, recipient) turned away once

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
              and auth_data.password == self.password)
        login = auth_data.login.decode(errors='replace') if isinstance(auth_data, LoginPassword) else None
        with open(os.path.join(self.out, 'auth.jsonl'), 'a') as f:
            f.write(json.dumps({'mechanism': mechanism, 'login': login, 'success': ok}) + '\n')
        if ok:
            session.kv_mechanism = mechanism
            return AuthResult(success=True)
        # handled=False lets aiosmtpd answer 535 itself.
        return AuthResult(success=False, handled=False)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith('@refused.test'):
            return '550 5.1.1 User unknown'
        if address.lower().endswith('@closing.test'):
            return '421 4.3.2 Service shutting down'
        if address.lower().endswith('@greylist.test'):
            return '451 4.7.1 Greylisted, try again later'
        if address.lower().endswith('@busy.test'):
            return '450 4.2.1 Mailbox busy'
        if address.lower().endswith('@later.test'):
            triplet = ((envelope.mail_from or '').lower(), address.lower())
            if triplet not in self.greylisted:
                self.greylisted.add(triplet)
                return '451 4.7.1 Greylisted, try again later'
        if address.lower().endswith('@few.test') and len(envelope.rcpt_tos) >= 2:
            return '452 4.5.3 Too many recipients'
        envelope.rcpt_tos.append(address)
        if address.lower().endswith('@forward.test'):
            return '251 2.1.5 User not local; will forward'
        if address.lower().endswith('@verify.test'):
            return '252 2.1.5 Cannot verify user, but will accept message'
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        if any(r.lower().endswith('@spamtrap.test') for r in envelope.rcpt_tos):
            return '554 5.7.1 Message refused'
        tls = server.transport.get_extra_info('ssl_object') is not None
        self.count += 1
        record = describe(envelope, session, tls)
        path = os.path.join(self.out, 'msg-%d.json' % self.count)
        with open(path + '.tmp', 'w') as f:
            json.dump(record, f)
        os.replace(path + '.tmp', path)
        return '250 OK queued'


async def serve(args):
    recorder = Recorder(args.out, args.user, args.password)
    context = None
    if args.mode != 'plain':
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
    options = dict(hostname='peer.test', authenticator=recorder.authenticate,
                   auth_required=True, auth_require_tls=(args.mode == 'starttls'))
    if args.mode == 'starttls':
        options.update(tls_context=context, require_starttls=True)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(recorder, **options), '127.0.0.1', args.port,
                                      ssl=context if args.mode == 'tls' else None)
    print('READY', flush=True)
    # Runs until the test closes our stdin.
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='command', required=True)
    certs = sub.add_parser('make-certs')
    certs.add_argument('folder')
    run = sub.add_parser('serve')
    run.add_argument('--mode', choices=['plain', 'tls', 'starttls'], required=True)
    run.add_argument('--port', type=int, required=True)
    run.add_argument('--out', required=True)
    run.add_argument('--user', required=True)
    run.add_argument('--password', required=True)
    run.add_argument('--cert')
    run.add_argument('--key')
    args = parser.parse_args()
    if args.command == 'make-certs':
        make_certs(args.folder)
    else:
        asyncio.run(serve(args))


if __name__ == '__main__':
    main()
