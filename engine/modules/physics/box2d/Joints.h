/*
 * Gives each kind of joint a class of its own over the shared base, which handles creation, user
 * data and destruction. Each class keeps a typedJoint that points to the same Box2D object as the
 * base's joint. destroyJoint clears only the base pointer, so isValid must be true before a method
 * that uses typedJoint is called. The classes that override refresh store the frequency and
 * damping ratio themselves and can answer for them without asking Box2D.
 */
#pragma once

#include "Joint.h"

namespace dido
{
namespace physics
{
namespace box2d
{

// Positions in world coordinates and game units throughout.

struct InverseMass
{
	// Both results are outputs, and the call may rewrite the cached values below.
	void of(const b2Body *body, float &invMass, float &invI);

	// No body has a negative mass, so the first call never matches the cache and always computes.
	float mass = -1.0f;
	// Inertia about the body's origin, as Box2D reports it; it is kept only to notice a change,
	// while invI is about the centre.
	float originInertia = -1.0f;
	b2Vec2 centre = b2Vec2(0.0f, 0.0f);
	float invMass = 0.0f;
	float invI = 0.0f;
};

// 2.4.1 keeps a spring's stiffness and damping; scripts give its frequency
// and damping ratio, turned into those from the bodies' masses each step.
class DistanceJoint : public Joint
{
public:
	DistanceJoint(Body *body1, Body *body2, float x1, float y1, float x2, float y2, bool collideConnected);

	void setLength(float length);
	float getLength() const;
	// Above 0 makes the joint a spring; 0 or less makes it rigid at its rest length.
	void setFrequency(float hz);
	float getFrequency() const { return frequency; }
	void setDampingRatio(float ratio);
	float getDampingRatio() const { return dampingRatio; }

	void refresh() override;

private:
	// One cache for each body: sharing one would make two differing bodies displace each other's
	// values and recompute on every step.
	InverseMass inverseA, inverseB;
	b2DistanceJoint *typedJoint;
	float frequency;
	float dampingRatio;
};

// Pins the bodies together at a point and lets them turn about it. Angles and limits are in
// radians and speeds in radians per second; only torques are scaled.
class RevoluteJoint : public Joint
{
public:
	RevoluteJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected);
	RevoluteJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected, float referenceAngle);

	float getJointAngle() const;
	float getJointSpeed() const;
	void setMotorEnabled(bool enable);
	bool isMotorEnabled() const;
	void setMaxMotorTorque(float torque);
	float getMaxMotorTorque() const;
	void setMotorSpeed(float speed);
	float getMotorSpeed() const;
	// invDt is one over the step time, as Box2D stores impulses and needs it to turn them into a
	// torque.
	float getMotorTorque(float invDt) const;
	void setLimitsEnabled(bool enable);
	bool hasLimitsEnabled() const;
	void setUpperLimit(float upper);
	void setLowerLimit(float lower);
	void setLimits(float lower, float upper);
	float getLowerLimit() const;
	float getUpperLimit() const;
	float getReferenceAngle() const;

private:
	// A null referenceAngle means none was given, which keeps it distinct from an angle of 0.
	void init(float xA, float yA, float xB, float yB, bool collideConnected, const float *referenceAngle);
	b2RevoluteJoint *typedJoint;
};

// Lets the second body slide along an axis fixed in the first without turning relative to it.
// Translation, limits, speed and motor force are all in game units, and the limits are enabled
// from the start.
class PrismaticJoint : public Joint
{
public:
	PrismaticJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected);
	PrismaticJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected, float referenceAngle);

	float getJointTranslation() const;
	float getJointSpeed() const;
	void setMotorEnabled(bool enable);
	bool isMotorEnabled() const;
	void setMaxMotorForce(float force);
	float getMaxMotorForce() const;
	void setMotorSpeed(float speed);
	float getMotorSpeed() const;
	float getMotorForce(float invDt) const;
	void setLimitsEnabled(bool enable);
	bool hasLimitsEnabled() const;
	void setUpperLimit(float upper);
	void setLowerLimit(float lower);
	void setLimits(float lower, float upper);
	float getLowerLimit() const;
	float getUpperLimit() const;
	// The axis in world directions at the first body's current angle, so it changes as that body
	// turns.
	void getAxis(float &x, float &y) const;
	float getReferenceAngle() const;

private:
	void init(float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected, const float *referenceAngle);
	b2PrismaticJoint *typedJoint;
};

// Holds the bodies together at the anchor and keeps their relative angle, either rigidly or, with
// a frequency above 0, through an angular spring.
class WeldJoint : public Joint
{
public:
	WeldJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected);
	WeldJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected, float referenceAngle);

	void setFrequency(float hz);
	float getFrequency() const { return frequency; }
	void setDampingRatio(float ratio);
	float getDampingRatio() const { return dampingRatio; }
	float getReferenceAngle() const;

	void refresh() override;

private:
	InverseMass inverseA, inverseB;
	void init(float xA, float yA, float xB, float yB, bool collideConnected, const float *referenceAngle);
	b2WeldJoint *typedJoint;
	float frequency;
	float dampingRatio;
};

// Resists relative sliding and turning, up to the maximum force and torque set on it.
class FrictionJoint : public Joint
{
public:
	FrictionJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected);

	void setMaxForce(float force);
	float getMaxForce() const;
	void setMaxTorque(float torque);
	float getMaxTorque() const;

private:
	b2FrictionJoint *typedJoint;
};

// Combines a spring along an axis fixed in the first body with free rotation of the second, which
// the motor can drive. Translation and joint speed are therefore linear, while the motor's speed
// is angular.
class WheelJoint : public Joint
{
public:
	WheelJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected);

	float getJointTranslation() const;
	float getJointSpeed() const;
	void setMotorEnabled(bool enable);
	bool isMotorEnabled() const;
	void setMotorSpeed(float speed);
	float getMotorSpeed() const;
	void setMaxMotorTorque(float torque);
	float getMaxMotorTorque() const;
	float getMotorTorque(float invDt) const;
	void setSpringFrequency(float hz);
	float getSpringFrequency() const { return frequency; }
	void setSpringDampingRatio(float ratio);
	float getSpringDampingRatio() const { return dampingRatio; }
	void getAxis(float &x, float &y) const;

	void refresh() override;

private:
	// Separate caches for the two bodies, since refresh reads both on every step.
	InverseMass inverseA, inverseB;
	b2WheelJoint *typedJoint;
	float frequency;
	float dampingRatio;
};

// 2.4.1 has no rope joint: a distance joint limited to at most the length.
class RopeJoint : public Joint
{
public:
	RopeJoint(Body *body1, Body *body2, float x1, float y1, float x2, float y2, float maxLength, bool collideConnected);

	float getMaxLength() const;

private:
	// A rope and a distance joint share this Box2D type; only the kind given to the base class
	// tells them apart.
	b2DistanceJoint *typedJoint;
};

// Pulls one body towards a target point with a spring whose force is capped by setMaxForce.
class MouseJoint : public Joint
{
public:
	MouseJoint(Body *body, float x, float y);

	// The dragged body, then none.
	Body *getBodyA() const override;
	Body *getBodyB() const override;

	void setTarget(float x, float y);
	void getTarget(float &x, float &y) const;
	void setMaxForce(float force);
	float getMaxForce() const;
	void setFrequency(float hz);
	float getFrequency() const { return frequency; }
	void setDampingRatio(float ratio);
	float getDampingRatio() const { return dampingRatio; }

	void refresh() override;

private:
	b2MouseJoint *typedJoint;
	float frequency;
	float dampingRatio;
};

// Links two bodies by an imaginary rope over two fixed ground points. The ratio has no unit and is
// not scaled; the anchors and lengths are.
class PulleyJoint : public Joint
{
public:
	PulleyJoint(Body *body1, Body *body2, b2Vec2 groundAnchorA, b2Vec2 groundAnchorB, b2Vec2 anchorA, b2Vec2 anchorB, float ratio, bool collideConnected);

	void getGroundAnchors(float &xA, float &yA, float &xB, float &yB) const;
	float getLengthA() const;
	float getLengthB() const;
	float getRatio() const;

private:
	b2PulleyJoint *typedJoint;
};

// Couples the motion of two revolute or prismatic joints. Both must be valid when it is made, and
// explicitly destroying either one destroys the gear first.
class GearJoint : public Joint
{
public:
	GearJoint(Joint *joint1, Joint *joint2, float ratio, bool collideConnected);

	void setRatio(float ratio);
	float getRatio() const;
	Joint *getJointA() const;
	Joint *getJointB() const;

private:
	static Body *checkedBody(Joint *joint1, Joint *joint2, bool first);
	b2GearJoint *typedJoint;
};

// Drives the second body towards an offset from the first, within the maximum force and torque.
class MotorJoint : public Joint
{
public:
	MotorJoint(Body *body1, Body *body2);
	MotorJoint(Body *body1, Body *body2, float correctionFactor, bool collideConnected);

	void setLinearOffset(float x, float y);
	void getLinearOffset(float &x, float &y) const;
	void setAngularOffset(float angle);
	float getAngularOffset() const;
	void setMaxForce(float force);
	float getMaxForce() const;
	void setMaxTorque(float torque);
	float getMaxTorque() const;
	void setCorrectionFactor(float factor);
	float getCorrectionFactor() const;

private:
	// A null correctionFactor keeps Box2D's default; otherwise the value must be from 0 to 1.
	void init(const float *correctionFactor, bool collideConnected);
	b2MotorJoint *typedJoint;
};

} // box2d
} // physics
} // dido
